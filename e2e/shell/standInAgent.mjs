// Stand-ins for the art agent (`codex`), as shell scripts put first on PATH.
import { execFileSync } from "node:child_process";

/** A flat square picture, `size` pixels wide in `color`, written to `file` as Base64 PNG. */
export function writePicture(file, size, color) {
  execFileSync("sh", [
    "-c",
    `convert -size ${size}x${size} xc:'${color}' -depth 8 -define png:compression-level=0 PNG24:- | base64 -w0 > '${file}'`,
  ]);
}

/**
 * Script lines that read the run's mark from the prompt on standard input and
 * leave a session log with that mark and the picture in `pictureFile`, as the
 * agent does when it has drawn.
 */
export function sessionImageLines(pictureFile) {
  return `mark=$(sed -n 's/^.*: \\(quillmar-[A-Za-z0-9-]*\\)$/\\1/p' | tail -n 1)
dir="$HOME/.codex/sessions/2026/12/14"
mkdir -p "$dir"
log="$dir/rollout-$mark.jsonl"
printf '%s\\n' '{"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"'"$mark"'"}]}}' > "$log"
printf '%s\\n' '{"type":"response_item","payload":{"type":"function_call","name":"image_gen","call_id":"call_1","arguments":"{}"}}' >> "$log"
printf '%s%s%s\\n' '{"type":"response_item","payload":{"type":"image_generation_call","status":"completed","result":"' "$(cat '${pictureFile}')" '"}}' >> "$log"
`;
}
