export function pressArtOverlaps(): string[];
