// node pdfjs_check.mjs FILE.pdf [--book]
// Opens FILE.pdf with pdf.js (npm pdfjs-dist, legacy build, no canvas needed), walks
// every page's operator list and decodes every image XObject it paints, checking
// that the decoded pixels match the image's width and height. Prints one line per
// page ("page 1: 595 x 842, images 24x16") and exits 1 on any error, and on any
// warning pdf.js reports (it recovers from broken files quietly otherwise).
// With --book it ends with one line "book: " and JSON of how pdf.js will show the
// document: its version, page layout, page mode, reading direction and outline (each
// item's title, its page from 1, and its destination's kind and arguments).
// Run with the repository's node_modules installed (npm ci).
import { readFile } from "node:fs/promises";
import * as pdfjs from "pdfjs-dist/legacy/build/pdf.mjs";

const warnings = [];
for (const method of ["log", "warn", "error"]) {
    const original = console[method].bind(console);
    console[method] = (...args) => {
        warnings.push(args.join(" "));
        original(...args);
    };
}

const bytesPerPixel = { 1: 1 / 8, 2: 3, 3: 4 };  // pdfjs ImageKind: GRAYSCALE_1BPP, RGB_24BPP, RGBA_32BPP

// The decoded image named objectId, as pdf.js hands it to a renderer.
function decodedImage(page, objectId) {
    return new Promise((resolve) => {
        const objects = objectId.startsWith("g_") ? page.commonObjs : page.objs;
        objects.get(objectId, resolve);
    });
}

async function checkPage(document, pageNumber) {
    const page = await document.getPage(pageNumber);
    const [, , width, height] = page.view;
    const operators = await page.getOperatorList();
    const sizes = [];
    for (let index = 0; index < operators.fnArray.length; index++) {
        if (operators.fnArray[index] !== pdfjs.OPS.paintImageXObject)
            continue;
        const [objectId, paintWidth, paintHeight] = operators.argsArray[index];
        const image = await decodedImage(page, objectId);
        if (!image || image.width !== paintWidth || image.height !== paintHeight)
            throw new Error(`page ${pageNumber}: image ${objectId} did not decode`);
        if (image.data) {
            const expected = Math.ceil(image.width * bytesPerPixel[image.kind]) * image.height;
            if (image.data.length < expected)
                throw new Error(`page ${pageNumber}: image ${objectId} has ${image.data.length} bytes, expected ${expected}`);
        } else if (!image.bitmap) {
            throw new Error(`page ${pageNumber}: image ${objectId} has no pixels`);
        }
        sizes.push(`${image.width}x${image.height}`);
    }
    console.info(`page ${pageNumber}: ${width} x ${height}, images ${sizes.join(" ") || "none"}`);
    page.cleanup();
}

// The outline as [{title, page, view: ["XYZ", left, top, zoom], items}], or null.
async function outlineItems(document, items) {
    if (!items)
        return null;
    const described = [];
    for (const item of items) {
        const dest = typeof item.dest === "string" ? await document.getDestination(item.dest)
                                                   : item.dest;
        const page = Array.isArray(dest) ? (await document.getPageIndex(dest[0])) + 1 : null;
        const view = Array.isArray(dest) ? [dest[1].name, ...dest.slice(2)] : null;
        described.push({ title: item.title, page, view,
                         items: await outlineItems(document, item.items.length ? item.items : null) });
    }
    return described;
}

async function describeBook(document) {
    const { info } = await document.getMetadata();
    const preferences = await document.getViewerPreferences();
    return {
        version: info.PDFFormatVersion,
        pageLayout: (await document.getPageLayout()) || null,
        pageMode: await document.getPageMode(),
        direction: preferences?.Direction ?? null,
        outline: await outlineItems(document, await document.getOutline()),
    };
}

async function main(path, book) {
    const data = new Uint8Array(await readFile(path));
    const document = await pdfjs.getDocument({
        data,
        verbosity: pdfjs.VerbosityLevel.WARNINGS,
        isEvalSupported: false,
        stopAtErrors: true,
    }).promise;
    for (let pageNumber = 1; pageNumber <= document.numPages; pageNumber++)
        await checkPage(document, pageNumber);
    console.info(`${path}: ${document.numPages} pages`);
    if (book)
        console.info(`book: ${JSON.stringify(await describeBook(document))}`);
    await document.destroy();
}

try {
    await main(process.argv[2], process.argv[3] === "--book");
} catch (error) {
    console.error(`pdf.js: ${error.message ?? error}`);
    process.exit(1);
}
if (warnings.length > 0) {
    process.stderr.write(`pdf.js warned ${warnings.length} times\n`);
    process.exit(1);
}
