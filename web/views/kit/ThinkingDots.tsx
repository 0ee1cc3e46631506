export function ThinkingDots({ label }: { label: string }) {
  return (
    <span role="status" className="qz-thinking">
      <span className="qz-thinking-dots" aria-hidden="true">
        <span />
        <span />
        <span />
      </span>
      <span className="qz-thinking-label">{label}</span>
    </span>
  );
}
