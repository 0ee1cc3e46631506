// The page renderer's pure side: plans, shapes, marks and drag math.

export * from "./plan";
export * from "./views";
export * from "./shapes";
export * from "./drag";
export * from "./spread";
