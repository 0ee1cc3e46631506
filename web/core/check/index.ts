// The page checker: what the studio and the views use.

export * from "./thresholds";
export {
  aspectMm,
  bleeds,
  clippedSizeMm,
  edgeLine,
  edgeTilt,
  edgeTilts,
  isUprightQuad,
  junctionWindow,
  pointInPolygon,
  polygonArea,
  polygonEdges,
  roundHalfEven2,
  sharesSlant,
  vertexMean,
  type Edge,
  type PaperGeometry,
  type Point,
  type Polygon,
} from "./geometry";
export { groupTiers, tierShape, type TierCell } from "./tiers";
export { continuesRun, findRuns } from "./runs";
export { stackRanks } from "./stacking";
export { coversPanel, hasFourNumbers, layerRect, shotCamera } from "./shotCamera";
export { samplingColumns, type SamplingResult } from "./sampling";
export * from "./issues";
export { checkPage, coveredSeverity, zeroMetrics, type CheckedPage } from "./page";
export { checkNemu, checkWork, isTemplateLastPanel, issuePanels, type CheckedWork } from "./work";
export { formatList, formatTuple } from "./format";
export {
  coveredSeverityLabels,
  issueText,
  pageIssueTemplates,
  pageIssueText,
  workIssueTemplates,
  workIssueText,
} from "./messages";
export {
  formatGauge,
  gaugeBand,
  gaugeInRange,
  gaugePosition,
  gauges,
  gaugeValue,
  type Gauge,
  type GaugeKey,
} from "./gauges";
export { gaugeRangeText, gaugeTrack, type GaugeTrack } from "./gaugeView";
