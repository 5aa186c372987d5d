// uPlot formats numbers for navigator.language; a process started with LANG=C reports "C",
// which no number format takes.
try { new Intl.NumberFormat(navigator.language); } catch (e) {
    Object.defineProperty(Navigator.prototype, "language", { get: function () { return "en-US"; } });
}
