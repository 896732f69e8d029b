"use strict";
// The board: every node's screen, kept up to date from the server's
// WebSocket; keys typed on the focused node go back to its door.
(function () {
  const COLUMNS = 80, ROWS = 25;
  const token = new URLSearchParams(location.search).get("token") || "";
  const grid = document.getElementById("grid");
  const status = document.getElementById("status");
  const whoBody = document.querySelector("#who tbody");
  const logBox = document.getElementById("log");
  const form = document.getElementById("send");
  const nodes = new Map();  // node number -> {box, cells}
  let socket = null;
  let control = false;

  function setStatus(text, bad) {
    status.textContent = text;
    status.classList.toggle("bad", !!bad);
  }

  function cellClass(attr) {
    return "f" + (attr & 15) + " b" + ((attr >> 4) & 7) + (attr & 128 ? " k" : "");
  }

  function makeNode(number) {
    const box = document.createElement("div");
    box.className = "node idle";
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = "Node " + number;
    const screen = document.createElement("div");
    screen.className = "screen";
    screen.tabIndex = 0;
    screen.dataset.node = String(number);
    const cells = [];
    for (let row = 0; row < ROWS; row++) {
      const line = document.createElement("div");
      line.className = "row";
      for (let column = 0; column < COLUMNS; column++) {
        const cell = document.createElement("span");
        cell.textContent = " ";
        cell.className = cellClass(7);
        line.appendChild(cell);
        cells.push(cell);
      }
      screen.appendChild(line);
    }
    screen.addEventListener("click", () => {
      for (const other of nodes.values()) other.box.classList.toggle("big", other.box === box && !box.classList.contains("big"));
      screen.focus();
    });
    screen.addEventListener("keydown", (event) => {
      const keys = keyBytes(event);
      if (keys === null) return;
      event.preventDefault();
      send({type: "keys", node: number, keys: keys});
    });
    box.append(title, screen);
    grid.appendChild(box);
    nodes.set(number, {box: box, cells: cells});
  }

  // The bytes an xterm sends for the key, as tiva-console passes them on:
  // each character of the string stands for one byte.
  const PLAIN = {Enter: "\r", Backspace: "\b", Tab: "\t", Escape: "\x1b"};
  // Keys sent as CSI CODE FINAL, or with modifiers CSI CODE ; 1+MODIFIERS FINAL.
  const CSI_KEYS = {
    ArrowUp: ["1", "A"], ArrowDown: ["1", "B"], ArrowRight: ["1", "C"], ArrowLeft: ["1", "D"],
    Home: ["1", "H"], End: ["1", "F"], Insert: ["2", "~"], Delete: ["3", "~"], PageUp: ["5", "~"],
    PageDown: ["6", "~"], F1: ["1", "P"], F2: ["1", "Q"], F3: ["1", "R"], F4: ["1", "S"],
    F5: ["15", "~"], F6: ["17", "~"], F7: ["18", "~"], F8: ["19", "~"], F9: ["20", "~"], F10: ["21", "~"],
  };
  function utf8Bytes(text) {
    return Array.from(new TextEncoder().encode(text), (b) => String.fromCharCode(b)).join("");
  }
  function csiKey(event, code, final) {
    const modifiers = (event.shiftKey ? 1 : 0) + (event.altKey ? 2 : 0) + (event.ctrlKey ? 4 : 0);
    if (modifiers) return "\x1b[" + code + ";" + (1 + modifiers) + final;
    if (/^[PQRS]$/.test(final)) return "\x1bO" + final;
    return "\x1b[" + (code === "1" ? "" : code) + final;
  }
  function keyBytes(event) {
    if (event.metaKey) return null;
    if (Object.prototype.hasOwnProperty.call(CSI_KEYS, event.key)) return csiKey(event, ...CSI_KEYS[event.key]);
    if (Object.prototype.hasOwnProperty.call(PLAIN, event.key)) {
      return (event.altKey ? "\x1b" : "") + PLAIN[event.key];
    }
    if ([...event.key].length !== 1) return null;
    let key = event.key;
    if (event.ctrlKey && /^[a-z@\[\\\]^_]$/i.test(key)) {
      key = String.fromCharCode(key.toUpperCase().charCodeAt(0) & 31);
    } else if (event.ctrlKey) {
      return null;
    }
    // Alt and a letter or digit: the key it is on, whatever the layout's Alt makes of it.
    if (event.altKey && /^(Key[A-Z]|Digit[0-9])$/.test(event.code)) key = event.code.slice(-1).toLowerCase();
    const bytes = utf8Bytes(key);
    return event.altKey ? "\x1b" + bytes : bytes;
  }

  function showScreen(message) {
    const node = nodes.get(message.node);
    if (!node) return;
    for (const [first, text, attrs] of message.runs) {
      let index = first;
      for (const ch of text) {
        const cell = node.cells[index];
        if (cell) {
          if (cell.textContent !== ch) cell.textContent = ch;
          cell.className = cellClass(attrs[index - first]);
        }
        index++;
      }
    }
  }

  function showWho(callers) {
    whoBody.replaceChildren();
    for (const caller of callers) {
      const row = document.createElement("tr");
      row.className = caller.on ? "on" : "nobody";
      const values = [String(caller.node), caller.on ? caller.name : "(nobody)", caller.city, caller.doing];
      for (const value of values) {
        const cell = document.createElement("td");
        cell.textContent = value;
        row.appendChild(cell);
      }
      whoBody.appendChild(row);
    }
  }

  function showLog(message) {
    if (message.reset) logBox.textContent = "";
    const atEnd = logBox.scrollTop + logBox.clientHeight >= logBox.scrollHeight - 4;
    for (const line of message.lines) logBox.append(line + "\n");
    const lines = logBox.textContent.split("\n");
    if (lines.length > 201) logBox.textContent = lines.slice(-201).join("\n");
    if (atEnd) logBox.scrollTop = logBox.scrollHeight;
  }

  function onMessage(message) {
    switch (message.type) {
      case "hello":
        grid.replaceChildren();
        nodes.clear();
        for (const number of message.nodes) makeNode(number);
        control = message.control && !message.readOnly;
        setStatus(message.readOnly ? "read-only" : control ? "live" : "live (view only: keys need the token)");
        form.querySelector("button").disabled = !control;
        break;
      case "node": {
        const node = nodes.get(message.node);
        if (node) node.box.classList.toggle("idle", !message.live);
        break;
      }
      case "screen": showScreen(message); break;
      case "who": showWho(message.callers); break;
      case "log": showLog(message); break;
      case "sent": form.elements.result.value = message.text; form.elements.text.value = ""; break;
      case "error": form.elements.result.value = message.text; setStatus(message.text, true); break;
    }
  }

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    socket = new WebSocket(scheme + location.host + "/ws" + (token ? "?token=" + encodeURIComponent(token) : ""));
    socket.onopen = () => setStatus("connected");
    socket.onmessage = (event) => {
      try { onMessage(JSON.parse(event.data)); } catch (e) { setStatus("bad message: " + e, true); }
    };
    socket.onclose = () => {
      setStatus("disconnected; trying again…", true);
      for (const node of nodes.values()) node.box.classList.add("idle");
      setTimeout(connect, 2000);
    };
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    send({type: "send", node: Number(form.elements.node.value), text: form.elements.text.value});
  });
  connect();
})();
