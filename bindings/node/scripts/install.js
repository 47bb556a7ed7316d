'use strict';
// Builds the addon, or checks that a packed copy has it.
//
//   node scripts/install.js            in the source tree (CMakeLists.txt
//                                      beside package.json) build, elsewhere
//                                      check
//   node scripts/install.js --rebuild  build (npm run build)
//   node scripts/install.js --check    check only (npm pack runs it)
//
// No lifecycle script of npm runs it at install: a packed package installs
// as it is, with nothing to run.
//
// The build links the libqevbank of the main build (QEVBANK_BUILD_DIR, by
// default the repository's build/) and copies into this package what it
// needs at run time: native/<platform>-<arch>/ gets qevbank.node and the
// library beside it (the addon looks for it there, $ORIGIN), sample/ every
// file of the main build's sample data set.  generated.d.ts is written by
// the main build's qevdescribe from the library's descriptor and vocabulary.
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const repo = path.resolve(root, '..', '..');
const nativeDir = path.join(root, 'native', `${process.platform}-${process.arch}`);
const sampleDir = path.join(root, 'sample');
const library = 'libqevbank.so.0';

function fail(message) {
  console.error(`qevbank: ${message}`);
  process.exit(1);
}

function check() {
  for (const file of [path.join(nativeDir, 'qevbank.node'), path.join(nativeDir, library),
    path.join(sampleDir, 'bacs.qev'), path.join(sampleDir, 'bacsi.qev'), path.join(root, 'generated.d.ts')]) {
    if (!fs.existsSync(file)) fail(`${path.relative(root, file)} is missing: build the package first (npm run build)`);
  }
}

function build() {
  const mainBuild = path.resolve(process.env.QEVBANK_BUILD_DIR || path.join(repo, 'build'));
  const lib = path.join(mainBuild, 'engine', library);
  if (!fs.existsSync(lib)) {
    fail(`no ${library} in ${path.join(mainBuild, 'engine')}: build the engine first ` +
      '(scripts/setup.sh && scripts/build.sh at the top of the repository), or set QEVBANK_BUILD_DIR');
  }
  const samples = path.join(mainBuild, 'sample');
  if (!fs.existsSync(path.join(samples, 'bacs.qev'))) fail(`no sample data set in ${samples}`);

  const describe = path.join(mainBuild, 'bindings', 'describe', 'qevdescribe');
  if (!fs.existsSync(describe)) fail(`no qevdescribe in ${path.dirname(describe)}: build the engine first`);
  fs.writeFileSync(path.join(root, 'generated.d.ts'), execFileSync(describe, ['typescript']));

  const cmakeJs = require.resolve('cmake-js/bin/cmake-js');
  execFileSync(process.execPath, [cmakeJs, 'compile', '--directory', root, '--out', path.join(root, 'build'),
    `--CDQEV_SOURCE_DIR=${repo}`, `--CDQEV_BUILD_DIR=${mainBuild}`], { stdio: 'inherit' });

  fs.rmSync(nativeDir, { recursive: true, force: true });
  fs.mkdirSync(nativeDir, { recursive: true });
  fs.copyFileSync(path.join(root, 'build', 'Release', 'qevbank.node'), path.join(nativeDir, 'qevbank.node'));
  fs.copyFileSync(fs.realpathSync(lib), path.join(nativeDir, library));

  fs.rmSync(sampleDir, { recursive: true, force: true });
  fs.mkdirSync(sampleDir);
  for (const name of fs.readdirSync(samples)) {
    const from = path.join(samples, name);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(sampleDir, name));
  }
}

const mode = process.argv[2];
if (mode === '--check') check();
else if (mode === '--rebuild' || fs.existsSync(path.join(root, 'CMakeLists.txt'))) build();
else check();
