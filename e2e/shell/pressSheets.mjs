// What the press view shows on screen, read in the page, for the checks of
// both the browser and the desktop window.

/**
 * Runs in the page: every place where the art of a sheet (panels, frames,
 * letters) lies over another sheet, over a text of the view (the press
 * texts, the button, the page numbers) or outside the pane's sides.
 */
export function pressArtOverlaps() {
  const meets = (a, b) =>
    a.left < b.right - 0.5 &&
    b.left < a.right - 0.5 &&
    a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;
  // The sheets are zoomed out. Chromium gives the boxes inside them on the
  // screen's scale, WebKit on the sheets' own: scale those onto the screen's
  // by where the sheets start, at the pane's content edge.
  const body = document.querySelector(".pane.stages .pane-body");
  const sheetsBox = document.querySelector(".sheets").getBoundingClientRect();
  const contentLeft =
    body.getBoundingClientRect().left +
    parseFloat(getComputedStyle(body).paddingLeft);
  const scale = contentLeft / sheetsBox.left;
  const onScreen = (box) => ({
    left: box.left * scale,
    top: box.top * scale,
    right: box.right * scale,
    bottom: box.bottom * scale,
  });
  const boxOf = (element) => {
    const box = element.getBoundingClientRect();
    return element.closest(".sheets") ? onScreen(box) : box;
  };
  const textBox = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    const box = range.getBoundingClientRect();
    return element.closest(".sheets") ? onScreen(box) : box;
  };
  const pane = body.getBoundingClientRect();
  const sheets = [...document.querySelectorAll(".sheets .pagewrap")];
  const texts = [
    ...document.querySelectorAll(
      ".press-size, .press-howto, .press-acts .pill, .sheets .page .no",
    ),
  ];
  const faults = [];
  sheets.forEach((sheet, i) => {
    for (const art of sheet.querySelectorAll(
      ".pclip, .pframe, .balloon, .sfx",
    )) {
      const box = boxOf(art);
      const what = `P.${i + 1} ${art.getAttribute("class")}`;
      sheets.forEach((other, j) => {
        if (j !== i && meets(box, boxOf(other)))
          faults.push(`${what} over sheet ${j + 1}`);
      });
      for (const text of texts)
        if (meets(box, textBox(text)))
          faults.push(`${what} over "${text.textContent}"`);
      if (box.left < pane.left || box.right > pane.right)
        faults.push(`${what} outside the pane`);
    }
  });
  return faults;
}
