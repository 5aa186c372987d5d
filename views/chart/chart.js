// Draws the program's series as lines or columns with uPlot. The program served its state as
// window.qorChartState and the layout of its packed series as window.qorChartSeries before this
// script runs; the series themselves come as series.bin, which the page's head fetches as
// window.qorChartBytes. Changes of the zoom and of hidden series go back to the program as
// messages, "loading" while the series are on their way, and "drawn" once the chart is on
// screen.
(function () {
    "use strict";

    function post(text) {
        var handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers && handlers.qorHost) handlers.qorHost.postMessage(text);
    }

    window.addEventListener("error", function (event) {
        post("error " + (event.message || "script error"));
    });
    window.addEventListener("unhandledrejection", function (event) {
        post("error " + String(event.reason || "script error"));
    });

    // What the program gives the page, by the names of its host interface.
    var state = window.qorChartState || {};
    var host = {
        ChartGetType: function () { return state.type === "column" ? "column" : "line"; },
        ChartGetTitle: function () { return String(state.title || ""); },
        ChartGetSubTitle: function () { return String(state.subTitle || ""); },
        GetChartOutputFormat: function () { return String(state.outputFormat || "%b%d,%Y %H:%M:%S"); },
        GetChartInputFormat: function () { return String(state.inputFormat || "%m/%d/%Y %H:%M:%S"); },
        ChartGetZoomPt1: function () { return Number((state.zoom || [])[0]) || 0; },
        ChartGetZoomPt2: function () { return Number((state.zoom || [])[1]) || 0; },
        ChartHeight: function () { return Number(state.height) || 0; },
        GetLegendVisibility: function (series) { return (state.hidden || []).indexOf(series) < 0; },
        EmptyText: function () { return String(state.emptyText || ""); },
        ChartSetZoom: function (from, to) { post("zoom " + from + " " + to); },
        SetLegendVisibility: function (series, hidden) { post("legend " + series + " " + (hidden ? 1 : 0)); }
    };

    // Times arrive as UTC milliseconds of the logged wall-clock time taken as local standard
    // time; shifted back by that offset, their UTC fields are the time as logged.
    var offset = (Number(state.utcOffset) || 0) * 1000;
    var MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
    var DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

    function pad(value, width) {
        var text = String(value);
        while (text.length < width) text = "0" + text;
        return text;
    }

    // The strftime-like formats of the program: %a %b %d %e %m %y %Y %H %I %M %S %L %p %%.
    function formatTime(ms, format) {
        var d = new Date(ms);
        return format.replace(/%([abdemyYHIMSLp%])/g, function (all, code) {
            switch (code) {
            case "a": return DAYS[d.getUTCDay()];
            case "b": return MONTHS[d.getUTCMonth()];
            case "d": return pad(d.getUTCDate(), 2);
            case "e": return String(d.getUTCDate());
            case "m": return pad(d.getUTCMonth() + 1, 2);
            case "y": return pad(d.getUTCFullYear() % 100, 2);
            case "Y": return String(d.getUTCFullYear());
            case "H": return pad(d.getUTCHours(), 2);
            case "I": return pad((d.getUTCHours() + 11) % 12 + 1, 2);
            case "M": return pad(d.getUTCMinutes(), 2);
            case "S": return pad(d.getUTCSeconds(), 2);
            case "L": return pad(d.getUTCMilliseconds(), 3);
            case "p": return d.getUTCHours() < 12 ? "AM" : "PM";
            default: return "%";
            }
        });
    }

    var AXIS_FONT = "12px Dosis, \"DejaVu Sans\", sans-serif";
    var COLORS = ["#2f7ed8", "#0d233a", "#8bbc21", "#910000", "#1aadce", "#492970", "#f28f43", "#77a1e5",
                  "#c42525", "#a6c96a"];

    // The packed series: a column of stamps, then one per tag, each a typed array whose numbers
    // n stand for (base + n * unit) / divisor.
    var layout = window.qorChartSeries || {};
    var names = Array.isArray(layout.names) ? layout.names : [];
    var columns = Array.isArray(layout.columns) ? layout.columns : [];
    var points = columns.length === names.length + 1 ? Number(layout.points) || 0 : 0;
    var ARRAYS = { u8: Uint8Array, u16: Uint16Array, u32: Uint32Array, f64: Float64Array };

    function unpack(buffer, column, shift) {
        var stored = new ARRAYS[column.type](buffer, column.offset, points);
        if (column.type === "f64" && shift === 0) return stored;
        var numbers = new Float64Array(points);
        numbers.set(stored);
        var base = column.base, unit = column.unit, divisor = column.divisor;
        var i;
        if (divisor === 1) {
            base += shift;
            for (i = 0; i < points; ++i) numbers[i] = base + numbers[i] * unit;
        } else {
            for (i = 0; i < points; ++i) numbers[i] = (base + numbers[i] * unit) / divisor + shift;
        }
        return numbers;
    }

    function start(buffer) {
        var xs = buffer ? unpack(buffer, columns[0], offset) : new Float64Array(0);
        var ys = [];
        for (var s = 0; s < names.length; ++s) ys.push(buffer ? unpack(buffer, columns[s + 1], 0) : new Float64Array(0));
        draw(xs, ys);
    }

    function draw(xs, ys) {
        var count = names.length;
        document.getElementById("title").textContent = host.ChartGetTitle();
        document.getElementById("subtitle").textContent = host.ChartGetSubTitle();

        var column = host.ChartGetType() === "column";
        var inputFormat = host.GetChartInputFormat();
        var outputFormat = host.GetChartOutputFormat();

        // Columns of one time stand side by side within the smallest step between two times.
        var step = 1000;
        if (column && points > 1) {
            step = Infinity;
            for (var k = 1; k < points; ++k) {
                var gap = xs[k] - xs[k - 1];
                if (gap > 0 && gap < step) step = gap;
            }
            if (!isFinite(step)) step = 1000;
        }
        var barWidth = step * 0.8 / Math.max(count, 1);

        // The columns of tag `index`, beside those of the other tags at each time. Where columns
        // are narrower than a pixel, each pixel column gets one from the lowest to the highest of
        // its values (and 0), which is all that drawing every one of them would show.
        function columnPaths(index) {
            return function (u, seriesIdx, idx0, idx1) {
                var values = u.data[seriesIdx];
                var box = u.bbox;
                var xMin = u.scales.x.min, yMin = u.scales.y.min, yMax = u.scales.y.max;
                var xScale = box.width / (u.scales.x.max - xMin);
                var yScale = box.height / (yMax - yMin);
                var shift = index * barWidth - step * 0.4;
                var zero = Math.min(Math.max(0, yMin), yMax);
                var width = barWidth * xScale;
                var path = new Path2D();
                function add(left, wide, low, high) {
                    var top = box.top + (yMax - Math.max(high, zero)) * yScale;
                    var bottom = box.top + (yMax - Math.min(low, zero)) * yScale;
                    path.rect(left, top, wide, Math.max(bottom - top, 1));
                }
                var i;
                if (width >= 1) {
                    for (i = idx0; i <= idx1; ++i)
                        add(box.left + (xs[i] + shift - xMin) * xScale, width, values[i], values[i]);
                } else {
                    var pixel = null, low = 0, high = 0;
                    for (i = idx0; i <= idx1; ++i) {
                        var at = Math.floor(box.left + (xs[i] + shift - xMin) * xScale);
                        var value = values[i];
                        if (at !== pixel) {
                            if (pixel !== null) add(pixel, 1, low, high);
                            pixel = at;
                            low = high = value;
                        } else if (value < low) {
                            low = value;
                        } else if (value > high) {
                            high = value;
                        }
                    }
                    if (pixel !== null) add(pixel, 1, low, high);
                }
                return { stroke: path, fill: path, clip: null, band: null, gaps: null, flags: 0 };
            };
        }

        // The line of a tag. Where points lie closer than a pixel, each pixel column gets the
        // line's first, lowest, highest and last value there, which is all that drawing every
        // point would show, and far quicker to build and to draw.
        function linePaths(u, seriesIdx, idx0, idx1) {
            var values = u.data[seriesIdx];
            var box = u.bbox;
            var xScale = box.width / (u.scales.x.max - u.scales.x.min);
            var yScale = box.height / (u.scales.y.max - u.scales.y.min);
            var left = box.left - u.scales.x.min * xScale;
            var top = box.top + u.scales.y.max * yScale;
            var path = new Path2D();
            var pixel = null, first = 0, low = 0, high = 0, last = 0;
            function add() {
                if (pixel === null) return;
                path.lineTo(pixel, top - first * yScale);
                if (low !== high) {
                    path.lineTo(pixel, top - low * yScale);
                    path.lineTo(pixel, top - high * yScale);
                }
                path.lineTo(pixel, top - last * yScale);
            }
            for (var i = idx0; i <= idx1; ++i) {
                var at = Math.round(left + xs[i] * xScale);
                var value = values[i];
                if (at !== pixel) {
                    add();
                    if (pixel === null) path.moveTo(at, top - value * yScale);
                    pixel = at;
                    first = low = high = last = value;
                } else {
                    if (value < low) low = value;
                    else if (value > high) high = value;
                    last = value;
                }
            }
            add();
            return { stroke: path, fill: null, clip: null, band: null, gaps: null, flags: 0 };
        }

        var uSeries = [{
            value: function (u, v) { return v == null ? "--" : formatTime(v, inputFormat); }
        }];
        for (var t = 0; t < count; ++t) {
            var color = COLORS[t % COLORS.length];
            uSeries.push({
                label: String(names[t]),
                stroke: color,
                width: column ? 0 : 1.5,
                fill: column ? color : undefined,
                paths: column ? columnPaths(t) : linePaths,
                points: { show: false },
                show: host.GetLegendVisibility(t)
            });
        }

        // The first range is the zoom the program kept; later ones (a reset) the whole data.
        var zoomFrom = host.ChartGetZoomPt1();
        var zoomTo = host.ChartGetZoomPt2();
        var keptZoom = points > 0 && zoomTo > zoomFrom;
        var reporting = false;
        var drawn = false;

        // The widest time label, measured as the axis draws it.
        var halfLabel = 0;
        if (points > 0) {
            var measure = document.createElement("canvas").getContext("2d");
            measure.font = AXIS_FONT;
            halfLabel = Math.ceil(Math.max(measure.measureText(formatTime(xs[0], outputFormat)).width,
                                           measure.measureText(formatTime(xs[points - 1], outputFormat)).width) / 2) + 2;
        }

        function size() {
            var height = host.ChartHeight() || window.innerHeight;
            return { width: Math.max(window.innerWidth - 10, 200),
                     height: Math.max(height - document.getElementById("heading").offsetHeight - 60, 120) };
        }

        var options = {
            width: size().width,
            height: size().height,
            ms: 1,
            tzDate: function (ms) { return uPlot.tzDate(new Date(ms), "Etc/UTC"); },
            series: uSeries,
            scales: {
                x: {
                    time: true,
                    range: function (u, min, max) {
                        if (points === 0) return [0, 1];
                        if (keptZoom) {
                            keptZoom = false;
                            return [zoomFrom + offset, zoomTo + offset];
                        }
                        if (min === max) return [min - step, max + step];
                        return [min, max];
                    }
                }
            },
            // Time labels centred on ticks at the plot's edges need half a label's room beside them.
            padding: [null, function () { return Math.max(halfLabel, 8); }, null,
                      function (u) { return Math.max(halfLabel - (u.axes[1]._size || 0), 0); }],
            // A chart without points has no times or values to label.
            axes: [
                { values: function (u, splits) { return splits.map(function (v) { return points > 0 ? formatTime(v, outputFormat) : ""; }); },
                  font: AXIS_FONT,
                  grid: { show: points > 0 },
                  ticks: { show: points > 0 },
                  space: 170,
                  size: 40 },
                points > 0 ? { font: AXIS_FONT } : { font: AXIS_FONT, values: function (u, splits) { return splits.map(function () { return ""; }); } }
            ],
            cursor: { drag: { x: points > 0, y: false, setScale: true } },
            legend: { live: true },
            hooks: {
                setScale: [function (u, key) {
                    if (!reporting || key !== "x") return;
                    var min = u.scales.x.min;
                    var max = u.scales.x.max;
                    var whole = points === 0 || (min <= xs[0] && max >= xs[points - 1]);
                    if (whole) {
                        host.ChartSetZoom(0, 0);
                    } else if (min - offset >= 0) {
                        host.ChartSetZoom(Math.round(min - offset), Math.round(max - offset));
                    }
                }],
                setSeries: [function (u, index, opts) {
                    if (index > 0 && opts && typeof opts.show === "boolean")
                        host.SetLegendVisibility(index - 1, !opts.show);
                }],
                draw: [function () {
                    if (drawn) return;
                    drawn = true;
                    reporting = true;
                    post("drawn");
                }]
            }
        };

        var data = [xs].concat(ys);
        var container = document.getElementById("container");
        var chart = new uPlot(options, data, container);
        // For a look from outside: the program's tests read what was drawn.
        window.qorChart = chart;
        if (points === 0) {
            var note = document.createElement("div");
            note.className = "empty";
            note.textContent = host.EmptyText();
            chart.over.appendChild(note);
        }
        // Overflow of the legend shrinks the plot, so the whole chart stays in the window.
        var overflow = document.body.scrollHeight - window.innerHeight;
        if (overflow > 0) chart.setSize({ width: options.width, height: Math.max(options.height - overflow, 120) });
        window.addEventListener("resize", function () {
            var next = size();
            chart.setSize({ width: next.width, height: next.height });
        });
    }

    document.addEventListener("contextmenu", function (event) { event.preventDefault(); });

    if (points > 0) {
        // The document completes before the series come; "drawn" or "error" follows.
        post("loading");
        (window.qorChartBytes || Promise.reject(new Error("series.bin was not fetched"))).then(start);
    } else {
        start(null);
    }
})();
