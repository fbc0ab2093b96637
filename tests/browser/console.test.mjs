// The technician's console in headless Chromium against a real relay and a boat: the command-line
// tool's support conversation on the simulated Linkora (demo "moored", so a regulator takes new
// settings once its owner allows it at the terminal). Run with `scripts/test-browser [BUILD_DIR]`; it
// takes about two minutes, most of them the simulated regulator's own transfer times.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const build = resolve(process.env.KORVA_BUILD_DIR ?? join(dirname(fileURLToPath(import.meta.url)), '../../build'));
const relayPath = join(build, 'relay/korva-support-relay');
const cliPath = join(build, 'cli/korva-tav-cli');
const chromiumPath = process.env.KORVA_CHROMIUM ?? '/usr/bin/chromium';
// A settings read takes 20 s of device waits in the demo, a write with its read-back about 35.
const transferTimeout = 120_000;

// A child process whose standard output is kept line by line, so the test can wait for a line.
function start(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'], ...options });
  const lines = [];
  const waiters = [];
  let partial = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    const parts = (partial + chunk).split('\n');
    partial = parts.pop();
    for (const line of parts) {
      lines.push(line);
      for (const waiter of [...waiters]) waiter();
    }
  });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
  const waitForLine = (pattern, timeout) =>
    new Promise((done, fail) => {
      const check = () => {
        const line = lines.find((l) => pattern.test(l));
        if (line === undefined) return false;
        waiters.splice(waiters.indexOf(check), 1);
        clearTimeout(timer);
        done(line);
        return true;
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1);
        fail(new Error(`no line matching ${pattern} from ${command} within ${timeout} ms; it printed:\n${lines.join('\n')}`));
      }, timeout);
      waiters.push(check);
      check();
    });
  return { child, lines, exited, waitForLine };
}

async function addTechnician(data, name, password) {
  const adding = start(relayPath, ['add-technician', name, '--data', data]);
  adding.child.stdin.end(`${password}\n`);
  assert.equal((await adding.exited).code, 0, 'add-technician');
}

test('a technician chats with a boat and changes a regulator setting from the console', { timeout: 420_000 }, async (t) => {
  const data = mkdtempSync(join(tmpdir(), 'korva-relay-'));
  t.after(() => rmSync(data, { recursive: true, force: true }));
  await addTechnician(data, 'tess', 'correct horse battery');

  const relay = start(relayPath, ['serve', '--data', data, '--listen', '127.0.0.1:0']);
  t.after(() => relay.child.kill('SIGTERM'));
  const address = (await relay.waitForLine(/listening on /, 10_000)).match(/(http:\S+?)\/?$/)[1];

  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
  t.after(() => browser.close());
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));

  // Signed in first: a boat whose technician says nothing for six polls gives up.
  await page.goto(`${address}/`);
  await page.fill('#username', 'tess');
  await page.fill('#password', 'correct horse battery');
  await page.click('#sign-in');
  await page.locator('#console-view').waitFor();

  // The boat owner is asked on the terminal before the regulator is written, and the test answers.
  const boat = start(cliPath, ['support', '--demo=moored'], {
    env: { ...process.env, KORVA_TAV_SUPPORT_URL: `${address}/support.php?data=` },
  });
  t.after(() => boat.child.kill('SIGTERM'));

  try {
    await page.locator('.conversation').first().click({ timeout: 30_000 });

    await page.fill('#chat-input', 'Hello from shore');
    await page.click('#chat-send');
    await boat.waitForLine(/Hello from shore/, 30_000);

    boat.child.stdin.write('Hello from the boat\n');
    await page.locator('#chat-log li.boat', { hasText: 'Hello from the boat' }).waitFor({ timeout: 30_000 });

    await page.click('#read-settings-1');
    const profileInput = page.locator('#settings-editor input[name="ChargingProfile"]');
    await profileInput.waitFor({ timeout: transferTimeout });
    const profile = await profileInput.inputValue();
    const bulkVoltage = page.locator(`#settings-editor input[name="Profiles[${profile}].BulkVoltage"]`);
    const before = Number(await bulkVoltage.inputValue());
    const after = (before >= 14.5 ? before - 0.1 : before + 0.1).toFixed(2);

    await bulkVoltage.fill(after);
    await page.click('#send-settings');
    const change = await boat.waitForLine(/^  Profiles\[\d\]\.BulkVoltage: /, transferTimeout);
    assert.equal(change, `  Profiles[${profile}].BulkVoltage: ${before.toFixed(2)} -> ${after}`);
    boat.child.stdin.write('y\n');
    await page.locator('#settings-outcome', { hasText: 'updated' }).waitFor({ timeout: transferTimeout });

    await page.click('#read-settings-1');
    await page.locator('#settings-outcome', { hasText: 'reading' }).waitFor({ timeout: 10_000 });
    await page.locator('#settings-outcome', { hasText: 'received' }).waitFor({ timeout: transferTimeout });
    assert.equal(await bulkVoltage.inputValue(), after, 'the regulator kept the new bulk voltage');
  } catch (error) {
    // What both sides showed, to read when a step timed out.
    const log = await page.locator('#chat-log').innerText();
    error.message += `\nthe boat printed:\n${boat.lines.join('\n')}\nthe console's chat:\n${log}`;
    error.message += `\nerrors on the page:\n${pageErrors.join('\n')}`;
    throw error;
  }

  boat.child.stdin.end();
  assert.equal((await boat.exited).code, 0, 'the boat ends when its input closes');
  assert.deepEqual(pageErrors, []);
});
