import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

export const sourceFolder = fileURLToPath(new URL("../../..", import.meta.url));
export const buildFolder = process.env.REELPOST_BUILD_DIR ?? path.join(sourceFolder, "build");

/** A fresh folder that is removed when the process ends. */
export function tempFolder() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "reelpost-web-"));
    process.on("exit", () => fs.rmSync(folder, {recursive: true, force: true}));
    return folder;
}
