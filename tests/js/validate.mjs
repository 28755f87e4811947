// Runs the Khronos glTF validator on each file named on the command line and prints one JSON
// report per file: {"file", "errors", "warnings", "infos", "hints", "messages": [...]}.
// Exits 0 when every file could be validated (whatever it found), 1 when one could not.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import validator from 'gltf-validator';

const files = process.argv.slice(2);
const reports = [];
let failed = false;
for (const file of files) {
  try {
    const data = await readFile(file);
    const report = await validator.validateBytes(new Uint8Array(data), {
      uri: path.basename(file),
      maxIssues: 0,
      writeTimestamp: false,
      externalResourceFunction: (uri) =>
        readFile(path.resolve(path.dirname(file), decodeURIComponent(uri))).then((d) => new Uint8Array(d)),
    });
    reports.push({
      file,
      errors: report.issues.numErrors,
      warnings: report.issues.numWarnings,
      infos: report.issues.numInfos,
      hints: report.issues.numHints,
      messages: report.issues.messages,
      resources: (report.info && report.info.resources) || [],
    });
  } catch (error) {
    failed = true;
    reports.push({ file, failure: String(error) });
  }
}
process.stdout.write(JSON.stringify(reports, null, 2) + '\n');
process.exit(failed ? 1 : 0);
