'use strict';

// The console asks the relay for everything once a second; the page is built with textContent only,
// so nothing a boat writes can become markup.
const view = {
  csrf: '',
  conversation: null,
  lastMessageId: 0,
  regulator: 1,
  shownSettingsId: null,
  regulators: [],
};

const byId = (id) => document.getElementById(id);

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function clock(ms) {
  return new Date(ms).toLocaleTimeString([], { hour12: false });
}

async function getJson(path) {
  const response = await fetch(path, { credentials: 'same-origin' });
  if (response.status === 401) {
    showSignIn();
    return null;
  }
  return response.ok ? response.json() : null;
}

async function post(path, fields) {
  const response = await fetch(path, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'X-CSRF-Token': view.csrf, 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
  const body = await response.json().catch(() => ({}));
  return { ok: response.ok, status: response.status, body };
}

function showSignIn() {
  byId('console-view').hidden = true;
  byId('who').hidden = true;
  byId('sign-in-view').hidden = false;
}

function showConsole(technician) {
  byId('technician').textContent = technician;
  byId('sign-in-view').hidden = true;
  byId('who').hidden = false;
  byId('console-view').hidden = false;
}

async function startSession() {
  const session = await getJson('/api/session');
  if (!session) return;
  view.csrf = session.csrf;
  if (session.technician) showConsole(session.technician);
  else showSignIn();
}

async function signIn(event) {
  event.preventDefault();
  const result = await post('/api/sign-in', { username: byId('username').value, password: byId('password').value });
  byId('password').value = '';
  if (!result.ok) {
    byId('sign-in-error').textContent =
      result.status === 429 ? 'Too many attempts; wait a minute.' : result.body.error || 'Sign-in failed.';
    return;
  }
  byId('sign-in-error').textContent = '';
  view.csrf = result.body.csrf;
  showConsole(result.body.technician);
  refresh();
}

async function signOut() {
  await post('/api/sign-out', {});
  view.conversation = null;
  byId('conversation').hidden = true;
  await startSession();
}

function renderConversations(list) {
  const body = byId('conversations').tBodies[0];
  body.replaceChildren(
    ...list.conversations.map((c) => {
      const row = element('tr', undefined, 'conversation');
      row.dataset.id = c.id;
      if (c.id === view.conversation) row.classList.add('selected');
      const boat = element('td', `Boat ${c.id} `);
      boat.append(element('small', c.address, 'quiet'));
      row.append(boat, element('td', clock(c.since)), element('td', clock(c.lastSeen)));
      row.addEventListener('click', () => selectConversation(c.id));
      return row;
    }),
  );
  byId('no-conversations').hidden = list.conversations.length > 0;
}

function selectConversation(id) {
  view.conversation = id;
  view.lastMessageId = 0;
  view.shownSettingsId = null;
  byId('chat-log').replaceChildren();
  byId('telemetry').tBodies[0].replaceChildren();
  byId('telemetry-time').textContent = 'None received yet.';
  byId('settings-outcome').textContent = '';
  byId('conversation').hidden = false;
  refresh();
}

function appendMessages(messages) {
  const log = byId('chat-log');
  for (const m of messages) {
    const item = element('li', undefined, `${m.from}${m.chat ? '' : ' note'}`);
    item.append(element('time', clock(m.time)), element('span', m.from === 'boat' ? 'Boat' : 'Technician', 'from'));
    item.append(element('span', m.text, 'text'));
    log.append(item);
    view.lastMessageId = m.id;
  }
  if (messages.length > 0) log.scrollTop = log.scrollHeight;
}

// A value cell, greyed when the value was not measured.
function valueCell(value, span = 1) {
  const unmeasured = value === 'invalid' || value === 'not connected';
  const cell = element('td', value, unmeasured ? 'unmeasured' : '');
  cell.colSpan = span;
  return cell;
}

// The two regulators side by side, then the battery and the system; a value's validity shows in the
// value itself ("invalid", "not connected"), so the flags behind it get no rows of their own.
function renderTelemetry(telemetry) {
  if (!telemetry) return;
  byId('telemetry-time').textContent = `Received ${clock(telemetry.time)}`;
  const regulators = new Map();
  const system = [];
  for (const f of telemetry.fields) {
    if (f.name.endsWith('Valid')) continue;
    const match = /^Regulator([12])\.(.+)$/.exec(f.name);
    if (!match) {
      system.push(f);
      continue;
    }
    if (!regulators.has(match[2])) regulators.set(match[2], ['', '']);
    regulators.get(match[2])[Number(match[1]) - 1] = f.value;
  }
  const heading = element('tr');
  heading.append(element('th', ''), element('th', 'Regulator #1'), element('th', 'Regulator #2'));
  const rows = [heading];
  for (const [name, values] of regulators) {
    const row = element('tr');
    row.append(element('th', name), valueCell(values[0]), valueCell(values[1]));
    rows.push(row);
  }
  for (const f of system) {
    const row = element('tr', '', 'system');
    row.append(element('th', f.name), valueCell(f.value, 2));
    rows.push(row);
  }
  byId('telemetry').tBodies[0].replaceChildren(...rows);
}

const outcomeWords = {
  reading: 'reading…',
  received: 'received',
  'read failed': 'read failed',
  writing: 'writing…',
  updated: 'updated',
  declined: 'declined by the boat owner',
  refused: 'refused: the regulator’s ignition is on',
  failed: 'failed',
};

function renderSettingsEditor(regulator) {
  const body = byId('settings-editor').querySelector('tbody');
  view.shownSettingsId = regulator.received;
  if (regulator.received === null) {
    body.replaceChildren();
    byId('settings-received').textContent = 'No settings received from this regulator yet.';
    byId('send-settings').disabled = true;
    return;
  }
  byId('settings-received').textContent = `Last received from regulator #${regulator.regulator}:`;
  body.replaceChildren(
    ...regulator.fields.map((f) => {
      const row = element('tr');
      const input = element('input');
      input.name = f.name;
      input.id = `setting-${f.name}`;
      input.value = f.value;
      input.dataset.original = f.value;
      input.addEventListener('input', () => input.classList.toggle('changed', input.value !== f.value));
      const label = element('label', f.name);
      label.htmlFor = input.id;
      const name = element('th');
      name.append(label);
      const value = element('td');
      value.append(input);
      row.append(name, value);
      return row;
    }),
  );
  byId('send-settings').disabled = false;
}

function renderSettings(regulators) {
  view.regulators = regulators;
  const regulator = regulators[view.regulator - 1];
  if (regulator.received !== view.shownSettingsId) renderSettingsEditor(regulator);
  const outcome = byId('settings-outcome');
  outcome.dataset.state = regulator.state;
  outcome.textContent = outcomeWords[regulator.state] || '';
}

function renderConversation(conversation) {
  byId('conversation-title').textContent =
    `Boat ${conversation.id} (${conversation.address}), since ${clock(conversation.since)}` +
    (conversation.live ? '' : ' — has left');
  for (const id of ['request-telemetry', 'read-settings-1', 'read-settings-2', 'chat-send']) {
    byId(id).disabled = !conversation.live;
  }
  appendMessages(conversation.messages);
  renderTelemetry(conversation.telemetry);
  renderSettings(conversation.regulators);
}

async function refresh() {
  if (byId('console-view').hidden) return;
  const list = await getJson('/api/conversations');
  if (list) renderConversations(list);
  if (view.conversation === null) return;
  const id = view.conversation;
  const conversation = await getJson(`/api/conversations/${id}?after=${view.lastMessageId}`);
  if (conversation && id === view.conversation) renderConversation(conversation);
}

async function act(action, fields) {
  if (view.conversation === null) return false;
  const result = await post(`/api/conversations/${view.conversation}/${action}`, fields);
  byId('action-error').textContent = result.ok ? '' : result.body.error || `refused (${result.status})`;
  if (result.status === 401) showSignIn();
  refresh();
  return result.ok;
}

async function sendChat(event) {
  event.preventDefault();
  const input = byId('chat-input');
  if (input.value.trim() === '') return;
  if (await act('chat', { text: input.value })) input.value = '';
}

function chooseRegulator(regulator) {
  view.regulator = regulator;
  view.shownSettingsId = undefined;
  for (const radio of document.querySelectorAll('input[name="settings-regulator"]')) {
    radio.checked = Number(radio.value) === regulator;
  }
  if (view.regulators.length > 0) renderSettings(view.regulators);
}

function sendSettings() {
  const fields = { regulator: view.regulator };
  for (const input of byId('settings-editor').querySelectorAll('input')) {
    if (input.value !== input.dataset.original) fields[`field.${input.name}`] = input.value;
  }
  act('send-settings', fields);
}

function start() {
  byId('sign-in-form').addEventListener('submit', signIn);
  byId('sign-out').addEventListener('click', signOut);
  byId('chat-form').addEventListener('submit', sendChat);
  byId('request-telemetry').addEventListener('click', () => act('request-telemetry', {}));
  for (const regulator of [1, 2]) {
    byId(`read-settings-${regulator}`).addEventListener('click', () => {
      chooseRegulator(regulator);
      act('read-settings', { regulator });
    });
  }
  for (const radio of document.querySelectorAll('input[name="settings-regulator"]')) {
    radio.addEventListener('change', () => chooseRegulator(Number(radio.value)));
  }
  byId('settings-editor').addEventListener('submit', (event) => event.preventDefault());
  byId('send-settings').addEventListener('click', sendSettings);
  startSession().then(refresh);
  setInterval(refresh, 1000);
}

start();
