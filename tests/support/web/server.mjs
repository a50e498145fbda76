import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {sourceFolder} from "./locations.mjs";

const RUFFLE = path.join(sourceFolder, "node_modules/@ruffle-rs/ruffle");
const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".xml": "text/xml", ".mp4": "video/mp4",
    ".png": "image/png", ".jpg": "image/jpeg", ".wasm": "application/wasm"
};

function locate(folder, name) {
    if (name === "/.ruffle/host.html") return path.join(sourceFolder, "tests/support/web/ruffle_host.html");
    return name.startsWith("/.ruffle/") ? path.join(RUFFLE, path.basename(name)) : path.join(folder, name);
}

function send(file, request, response) {
    const size = fs.statSync(file).size;
    const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? "");
    const start = range ? Number(range[1]) : 0;
    const end = range?.[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
    response.writeHead(range ? 206 : 200, {
        "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
        "Content-Length": end - start + 1,
        "Accept-Ranges": "bytes",
        ...(range && {"Content-Range": `bytes ${start}-${end}/${size}`})
    });
    if (end < start) response.end();
    else fs.createReadStream(file, {start, end}).pipe(response);
}

/** Serves `folder` on a free loopback port, with Ruffle and its host page under /.ruffle/. Answers its URL. */
export async function serve(folder) {
    const server = http.createServer((request, response) => {
        try {
            const name = path.posix.normalize(decodeURIComponent(new URL(request.url, "http://localhost").pathname));
            const file = locate(folder, name);
            if (!fs.statSync(file).isFile()) throw new Error("not a file");
            send(file, request, response);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
    server.unref();
    return `http://127.0.0.1:${server.address().port}/`;
}
