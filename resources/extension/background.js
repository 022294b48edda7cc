// Sends a tab showing a blocked website to this extension's own blocked page. The entries come
// from the application's native host as plain texts and are only ever compared.
//
// An entry names a site by its host: it blocks a web page (http or https) whose host is that host
// or lies under it, so "example.com" blocks "example.com" and "www.example.com" but neither
// "notexample.com" nor "example.com.other.net". Nothing else of the address counts: were the path
// or query compared, a page could learn the list by opening its own addresses with guessed words
// in them and watching which get redirected. Entries and hosts both take the browser's own form of
// a host, so case does not matter ("YouTube.com") and an entry typed as an address
// ("https://example.com/watch") counts by its host.
"use strict";

const HOST = "com.ombrelyn.kettledesk.blocker";
const BLOCKED_PAGE = chrome.runtime.getURL("blocked.html");
const RECONNECT_MS = 5000;

let websites = []; // as the host sent them
let blockedHosts = [];

// The host of a web address in the browser's form (lower case, international names encoded),
// without the dot that may end a fully qualified name; "" when it has none.
function hostOf(url) {
  try {
    const parsed = new URL(url);
    if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return "";
    return parsed.hostname.replace(/\.+$/, "");
  } catch {
    return "";
  }
}

function entryHost(entry) {
  const text = entry.trim();
  if (!text) return "";
  return hostOf(/^[a-z][a-z0-9+.-]*:\/\//i.test(text) ? text : "http://" + text);
}

function isBlocked(url) {
  const host = hostOf(url);
  return host !== "" && blockedHosts.some((blocked) => host === blocked || host.endsWith("." + blocked));
}

function redirect(tabId, url) {
  if (isBlocked(url)) chrome.tabs.update(tabId, { url: BLOCKED_PAGE }).catch(() => {});
}

async function redirectAll() {
  for (const tab of await chrome.tabs.query({})) redirect(tab.id, tab.url || tab.pendingUrl);
}

function setWebsites(list) {
  websites = list.filter((entry) => typeof entry === "string");
  blockedHosts = websites.map(entryHost).filter((host) => host !== "");
}

function connect() {
  const port = chrome.runtime.connectNative(HOST);
  port.onMessage.addListener((message) => {
    setWebsites(message && Array.isArray(message.websites) ? message.websites : []);
    redirectAll();
  });
  // The host ends with the application's list unknown: block nothing until it is back.
  port.onDisconnect.addListener(() => {
    void chrome.runtime.lastError;
    setWebsites([]);
    setTimeout(connect, RECONNECT_MS);
  });
}

chrome.tabs.onUpdated.addListener((tabId, change) => {
  if (change.url) redirect(tabId, change.url);
});
connect();
