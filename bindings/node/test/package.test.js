'use strict';
// The package as npm sees it: the platforms it is for, no install script,
// and declarations that compile against real use.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const root = path.join(__dirname, '..');
const pkg = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

test('package.json names the platforms of its native addon and runs nothing at install', () => {
  assert.ok(pkg.os.includes(process.platform), pkg.os.join());
  assert.ok(pkg.cpu.includes(process.arch), pkg.cpu.join());
  for (const hook of ['preinstall', 'install', 'postinstall']) assert.equal(pkg.scripts[hook], undefined, hook);
  for (const file of ['index.js', 'index.d.ts', 'generated.d.ts', 'native/', 'sample/']) {
    assert.ok(pkg.files.includes(file), file);
  }
  assert.ok(fs.existsSync(path.join(root, 'generated.d.ts')));
});

test('the declarations compile against real use, and refuse the old names', () => {
  const tsc = require.resolve('typescript/bin/tsc');
  try {
    execFileSync(process.execPath, [tsc, '--noEmit', '--strict', '--target', 'es2020', '--module', 'commonjs',
      path.join(__dirname, 'types.ts')], { cwd: root, encoding: 'utf8', stdio: 'pipe' });
  } catch (e) {
    assert.fail(`tsc: ${e.stdout}${e.stderr}`);
  }
});
