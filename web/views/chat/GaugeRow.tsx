import { formatGauge, gaugeRangeText, gaugeTrack, type Gauge } from "../../core/check";
import { useLang } from "./lang";
import "./chat.css";

/** One measured value of a page on its gauge: label and value, the accepted band with a pin, the scale's ends. */
export function GaugeRow({ gauge, value }: { gauge: Gauge; value: number }) {
  const lang = useLang();
  const track = gaugeTrack(gauge, value);
  const source = gauge.source[lang];
  return (
    <div className="range">
      <div className="lab">
        <span title={source}>{gauge.label[lang]}</span>
        <b className={track.inRange ? undefined : "out"} style={track.inRange ? undefined : { color: "var(--gold)" }}>
          {formatGauge(gauge, value)}
        </b>
      </div>
      <div className="track">
        {track.band && (
          <div
            className={track.band.open ? "ok open" : "ok"}
            style={{ left: `${track.band.start}%`, width: `${track.band.end - track.band.start}%` }}
          />
        )}
        <div className="pin" style={{ left: `${track.pin}%` }} />
      </div>
      <div className="ends">
        <span>{formatGauge(gauge, gauge.min)}</span>
        <span title={source}>{gaugeRangeText(gauge, lang)}</span>
        <span>{formatGauge(gauge, gauge.max)}</span>
      </div>
    </div>
  );
}
