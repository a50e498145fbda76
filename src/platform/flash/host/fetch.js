"use strict";

let requestsInFlight = 0;

function isFetching() {
    return requestsInFlight > 0;
}

// Qt WebEngine 6.4 refuses fetch() on a custom scheme, but allows XMLHttpRequest.
window.fetch = resource => new Promise((resolve, reject) => {
    const url = new URL(resource.url ?? resource, location).href;
    const request = new XMLHttpRequest();
    request.open("GET", url);
    request.responseType = "arraybuffer";
    request.onload = () => {
        const response = new Response(request.response, {
            headers: {
                "Content-Type": request.getResponseHeader("Content-Type"),
                "Content-Length": request.response.byteLength
            }
        });
        resolve(Object.defineProperty(response, "url", {value: url}));
    };
    request.onerror = () => reject(new TypeError(`${url} cannot be read`));
    request.onloadend = () => --requestsInFlight;
    ++requestsInFlight;
    request.send();
});
