// Plays a movie in Ruffle and prints the first of the given colours (0xRRGGBB, in decimal) that it shows.
// Usage: node movie_colour.mjs FOLDER FILE COLOUR...
import {launchBrowser, until} from "../support/web/browser.mjs";
import {FlashPage} from "../support/web/flash_page.mjs";
import {serve} from "../support/web/server.mjs";

const [folder, file, ...colours] = process.argv.slice(2);
const browser = await launchBrowser();
try {
    const flash = await FlashPage.open(browser, await serve(folder));
    await flash.show(file, 100, 100);
    console.log(await until("a colour", async () => {
        for (const colour of colours) {
            if (await flash.find(Number(colour))) return colour;
        }
        return null;
    }));
} finally {
    await browser.close();
}
