// The board's page: the three boards, or one player's bests, built from the board's JSON.
// Every text from a player goes in with textContent, never as markup.
"use strict";

const MODES = [
  { id: "evolved", title: "Evolved", art: "/art/enemy_purple.png" },
  { id: "deadline", title: "Deadline", art: "/art/enemy_orange.png" },
  { id: "waves", title: "Waves", art: "/art/enemy_blue.png" },
];
const FRAMES_PER_SECOND = 60;
const PAGE = 100;
let watchPages = false; // the board serves the browser build: link each game to /watch/{id}

function el(tag, attrs, text) {
  const node = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = String(text);
  return node;
}

async function getJson(path) {
  const response = await fetch(path, { headers: { Accept: "application/json" } });
  const body = await response.json();
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

function gameLength(frames) {
  const seconds = Math.floor(frames / FRAMES_PER_SECOND);
  return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
}

function day(ms) {
  return new Date(ms).toISOString().slice(0, 10);
}

function playerLink(name) {
  return el("a", { href: "#player/" + encodeURIComponent(name), class: "player" }, name);
}

function linksCell(entry) {
  const cell = el("td", { class: "links" });
  cell.append(el("a", { href: "/api/v1/replays/" + entry.id, download: "kavoryn-" + entry.id + ".kvr" }, "replay"));
  if (watchPages) cell.append(el("a", { href: "/watch/" + entry.id, class: "watch" }, "watch"));
  cell.append(el("br", { class: "wide" }));
  cell.append(el("code", { class: "wide" }, "kavoryn --replay kavoryn-" + entry.id + ".kvr"));
  return cell;
}

function headerRow(first) {
  const row = el("tr");
  for (const [label, cls] of [[first, ""], ["Name", ""], ["Score", "score"], ["Length", ""], ["Date", "wide"],
                              ["", ""], ["Game", ""]])
    row.append(el("th", cls ? { class: cls } : {}, label));
  return row;
}

function entryRow(rank, entry, nameCell) {
  const row = el("tr", { class: "entry" });
  row.append(el("td", { class: "rank" }, rank));
  row.append(nameCell);
  row.append(el("td", { class: "score" }, entry.score.toLocaleString("en")));
  row.append(el("td", {}, gameLength(entry.frames)));
  row.append(el("td", { class: "wide date" }, day(entry.submitted)));
  row.append(el("td", { class: "verified", title: "verified: the board replayed this game itself" }, "\u2714"));
  row.append(linksCell(entry));
  return row;
}

async function addBoardRows(mode, body, offset, section) {
  const data = await getJson("/api/v1/boards/" + mode.id + "?offset=" + offset + "&limit=" + PAGE);
  for (const entry of data.entries) {
    const nameCell = el("td", { class: "name" });
    nameCell.append(playerLink(entry.name));
    body.append(entryRow(entry.rank, entry, nameCell));
  }
  const old = section.querySelector(".more");
  if (old) old.remove();
  if (offset + data.entries.length < data.total) {
    const more = el("button", { class: "more", type: "button" }, "More");
    more.addEventListener("click", () => addBoardRows(mode, body, offset + PAGE, section).catch(showError));
    section.append(more);
  }
  return data.total;
}

async function showBoards(view) {
  view.className = "boards";
  for (const mode of MODES) {
    const section = el("section", { id: "board-" + mode.id });
    const heading = el("h2");
    heading.append(el("img", { src: mode.art, alt: "" }), document.createTextNode(mode.title));
    const table = el("table");
    const body = el("tbody");
    table.append(el("thead"), body);
    table.tHead.append(headerRow("#"));
    section.append(heading, table);
    view.append(section);
    const total = await addBoardRows(mode, body, 0, section);
    if (total === 0) section.append(el("p", { class: "empty" }, "No verified games yet."));
  }
}

async function showPlayer(view, name) {
  view.className = "player";
  const section = el("section", { id: "player" });
  const heading = el("h2");
  heading.append(el("img", { src: "/art/Vyx.png", alt: "" }), document.createTextNode(name));
  section.append(heading);
  view.append(section);
  const data = await getJson("/api/v1/players/" + encodeURIComponent(name));
  const table = el("table");
  const body = el("tbody");
  table.append(el("thead"), body);
  table.tHead.append(headerRow("Rank"));
  for (const mode of MODES) {
    const best = data.bests[mode.id];
    if (!best) continue;
    body.append(entryRow(best.rank, best, el("td", { class: "name" }, mode.title)));
  }
  section.append(table);
  if (!body.children.length) section.append(el("p", { class: "empty" }, "No verified games yet."));
  // append() answers nothing: the note is built before it goes in.
  const note = el("p", { class: "note" });
  note.append(el("a", { href: "#" }, "All boards"));
  section.append(note);
}

function showError(error) {
  const view = document.getElementById("view");
  view.append(el("p", { class: "empty error" }, "The board did not answer: " + error.message));
}

async function render() {
  const view = document.getElementById("view");
  view.replaceChildren();
  const hash = location.hash;
  try {
    if (hash.startsWith("#player/")) await showPlayer(view, decodeURIComponent(hash.slice("#player/".length)));
    else await showBoards(view);
  } catch (error) {
    showError(error);
  }
  document.body.dataset.ready = "yes"; // for the page's tests: everything asked for has arrived
}

async function start() {
  try {
    watchPages = (await getJson("/healthz")).watch === true;
  } catch (error) {
    watchPages = false;
  }
  if (watchPages) {
    const play = document.getElementById("play-link");
    play.hidden = false;
  }
  window.addEventListener("hashchange", () => {
    document.body.dataset.ready = "";
    render();
  });
  render();
}

start();
