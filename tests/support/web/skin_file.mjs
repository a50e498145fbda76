import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {buildFolder} from "./locations.mjs";

export const SKINS = ["Simplicity", "Traditional"];

const DO_ABC = 82;

/** A skin as the build made it, taken apart without the program's own SWF code. */
export function readSkin(name) {
    const file = fs.readFileSync(path.join(buildFolder, "skins", `${name}.swf`));
    const body = zlib.inflateSync(file.subarray(8));
    const headerSize = Math.ceil((5 + 4 * (body[0] >> 3)) / 8) + 4;
    const tags = [];
    for (let at = headerSize; at < body.length;) {
        const word = body.readUInt16LE(at);
        const long = (word & 63) === 63;
        const start = at + (long ? 6 : 2);
        at = start + (long ? body.readUInt32LE(at + 2) : word & 63);
        tags.push({code: word >> 6, data: body.subarray(start, at)});
    }
    return {signature: file.toString("latin1", 0, 3), version: file[3], header: body.subarray(0, headerSize), tags};
}

/** The attributes of each parameter that a skin defines, with its `name`. */
export function readParameters(name) {
    const code = readSkin(name).tags.find(tag => tag.code === DO_ABC).data.toString();
    return [.../<PARAMSXML>(.*)<\/PARAMSXML>/.exec(code)[1].matchAll(/<(\w+)(.*?)\/>/g)].map(([, name, rest]) =>
        ({name, ...Object.fromEntries([...rest.matchAll(/(\w+)="(.*?)"/g)].map(match => match.slice(1)))}));
}

/** A string as a constant pool holds it. */
export function poolString(text) {
    const bytes = Buffer.from(text);
    const length = [];
    for (let rest = bytes.length; length.length === 0 || rest > 0; rest >>= 7) {
        length.push(rest & 127 | (rest > 127 ? 128 : 0));
    }
    return Buffer.concat([Buffer.from(length), bytes]);
}

function elements(values) {
    const escape = value => String(value).replace(/[<>&]/g, character => `&#${character.charCodeAt(0)};`);
    return Object.entries(values).map(([name, value]) => `<${name}>${escape(value)}</${name}>`).join("");
}

function configure(code, options) {
    const placeholder = poolString("PARAMS_XML_VALUE");
    const at = code.indexOf(placeholder);
    const configuration = `<?xml version="1.0"?><config>${elements(options)}</config>`;
    return Buffer.concat([code.subarray(0, at), poolString(configuration), code.subarray(at + placeholder.length)]);
}

/** Writes a skin to `file` with `options` embedded; without any, the placeholder stays. */
export function writePlayer(file, skinName, options) {
    const skin = readSkin(skinName);
    const body = Buffer.concat([skin.header, ...skin.tags.flatMap(({code, data}) => {
        if (code === DO_ABC && options) data = configure(data, options);
        const header = Buffer.alloc(6);
        header.writeUInt16LE(code << 6 | 63);
        header.writeUInt32LE(data.length, 2);
        return [header, data];
    })]);
    const start = Buffer.from(`FWS${String.fromCharCode(skin.version)}    `, "latin1");
    start.writeUInt32LE(start.length + body.length, 4);
    fs.writeFileSync(file, Buffer.concat([start, body]));
}

/** Writes the play list of the player `swfFile`. Each video is {file, image, title, description}. */
export function writePlaylist(swfFile, videos) {
    const entries = videos.map(video => `  <video>${elements(video)}</video>\n`).join("");
    fs.writeFileSync(swfFile.replace(/\.swf$/, ".xml"),
        `<?xml version="1.0" encoding="UTF-8"?>\n<videolist>\n${entries}</videolist>\n`);
}
