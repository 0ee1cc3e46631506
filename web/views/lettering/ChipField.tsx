export interface Chip<V> {
  readonly value: V;
  readonly label: string;
}

/** A captioned row of chips; the current value's chip stands out, and every press is sent. */
export function ChipField<V>({
  caption,
  chips,
  current,
  onPick,
}: {
  caption: string;
  chips: readonly Chip<V>[];
  current: V;
  onPick: (value: V) => void;
}) {
  return (
    <div className="field">
      <span className="k">{caption}</span>
      <div className="chips">
        {chips.map((chip) => (
          <button
            key={String(chip.value)}
            type="button"
            className={chip.value === current ? "pill go" : "pill"}
            onClick={() => onPick(chip.value)}
          >
            {chip.label}
          </button>
        ))}
      </div>
    </div>
  );
}
