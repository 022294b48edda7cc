// Sends a tab whose address contains a blocked entry to this extension's own blocked page. The
// entries come from the application's native host as plain texts and are only ever compared.
"use strict";

const HOST = "com.ombrelyn.kettledesk.blocker";
const BLOCKED_PAGE = chrome.runtime.getURL("blocked.html");
const RECONNECT_MS = 5000;

let websites = [];

function isBlocked(url) {
  if (typeof url !== "string" || url.startsWith(BLOCKED_PAGE)) return false;
  return websites.some((entry) => entry.length > 0 && url.includes(entry));
}

function redirect(tabId, url) {
  if (isBlocked(url)) chrome.tabs.update(tabId, { url: BLOCKED_PAGE }).catch(() => {});
}

async function redirectAll() {
  for (const tab of await chrome.tabs.query({})) redirect(tab.id, tab.url || tab.pendingUrl);
}

function connect() {
  const port = chrome.runtime.connectNative(HOST);
  port.onMessage.addListener((message) => {
    const list = message && Array.isArray(message.websites) ? message.websites : [];
    websites = list.filter((entry) => typeof entry === "string");
    redirectAll();
  });
  // The host ends with the application's list unknown: block nothing until it is back.
  port.onDisconnect.addListener(() => {
    void chrome.runtime.lastError;
    websites = [];
    setTimeout(connect, RECONNECT_MS);
  });
}

chrome.tabs.onUpdated.addListener((tabId, change) => {
  if (change.url) redirect(tabId, change.url);
});
connect();
