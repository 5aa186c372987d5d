// Draws the program's series as lines or columns with uPlot. The program served its state as
// window.qorChartState and the layout of its packed series as window.qorChartSeries before this
// script runs; the series themselves come as series.bin, which the page's head fetches as
// window.qorChartBytes. Changes of the zoom and of hidden series go back to the program as
// messages, "loading" while the series are on their way, "drawn" once the chart is on screen,
// and "image BASE64" with the chart as a PNG image when the user saves it.
//
// Each tag has its place from the program: the value axis on the left, a second one on the
// right for tags of much larger values, or a lane of its own in a band below the values for
// an on/off tag. Hidden tags take no lane, and an axis left without a shown tag goes.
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

    // The program's word, on a switch to the page, that the chart shown is about to be rebuilt:
    // until the new page has drawn, this one says so instead of showing the old chart.
    window.qorChartRebuilding = function (rebuilding) {
        document.getElementById("title").textContent = rebuilding ? "Loading Graph..." : host.ChartGetTitle();
        document.getElementById("container").style.visibility = rebuilding ? "hidden" : "";
        return "yes";
    };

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
        // "left", "right" or "lane".
        Scale: function (series) {
            var scale = (state.scales || [])[series];
            return scale === "right" || scale === "lane" ? scale : "left";
        },
        EmptyText: function () { return String(state.emptyText || ""); },
        ChartSetZoom: function (from, to) { post("zoom " + from + " " + to); },
        SetLegendVisibility: function (series, hidden) { post("legend " + series + " " + (hidden ? 1 : 0)); },
        SaveImage: function (base64) { post("image " + base64); }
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

    // A value at the cursor as the program has it: the shortest text that reads back as it.
    function formatValue(value) {
        return value == null ? "--" : String(value);
    }

    // Axis labels with as many decimals as their step needs; very large or very small numbers
    // (±1e300) in exponent form, which stays short.
    var numberFormats = {};
    function axisNumbers(u, splits, axisIndex, space, step) {
        var decimals = step > 0 && isFinite(step) ? Math.max(0, -Math.floor(Math.log10(step) + 1e-9)) : 0;
        var largest = 0;
        splits.forEach(function (v) { if (v != null) largest = Math.max(largest, Math.abs(v)); });
        var exponent = largest >= 1e9 || decimals > 6;
        var digits = exponent && step > 0 && largest > 0 ?
            Math.min(Math.max(Math.floor(Math.log10(largest)) - Math.floor(Math.log10(step)), 0), 15) : 0;
        var format = numberFormats[decimals] ||
            (numberFormats[decimals] = new Intl.NumberFormat(undefined, { maximumFractionDigits: Math.min(decimals, 20) }));
        return splits.map(function (v) {
            if (v == null) return null;
            if (!exponent) return format.format(v);
            return v === 0 ? "0" : v.toExponential(digits);
        });
    }

    // The steps between value labels: uPlot's own (so that it knows their decimals) and on up to
    // the largest doubles, which its own list stops short of.
    var VALUE_STEPS = [];
    for (var exponent = -16; exponent <= 307; ++exponent)
        [1, 2, 2.5, 5].forEach(function (m) { VALUE_STEPS.push(+(m + "e" + exponent)); });

    var AXIS_FONT = "12px Dosis, \"DejaVu Sans\", sans-serif";
    var COLORS = ["#2f7ed8", "#0d233a", "#8bbc21", "#910000", "#1aadce", "#492970", "#f28f43", "#77a1e5",
                  "#c42525", "#a6c96a"];
    // The height of an on/off lane in CSS pixels while the band takes at most BAND_SHARE of the
    // plot; more lanes get narrower.
    var LANE_HEIGHT = 26;
    var BAND_SHARE = 0.45;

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

    // The index of the record nearest to `x` among xs[from..to], or -1 when there is none.
    function nearestIndex(xs, x, from, to) {
        if (from > to) return -1;
        var low = from, high = to;
        while (low < high) {
            var middle = (low + high) >> 1;
            if (xs[middle] < x) low = middle + 1;
            else high = middle;
        }
        if (low > from && x - xs[low - 1] <= xs[low] - x) return low - 1;
        return low;
    }

    function draw(xs, ys) {
        var count = names.length;
        document.getElementById("title").textContent = host.ChartGetTitle();
        document.getElementById("subtitle").textContent = host.ChartGetSubTitle();

        var column = host.ChartGetType() === "column";
        var inputFormat = host.GetChartInputFormat();
        var outputFormat = host.GetChartOutputFormat();
        var scaleOf = [];
        var lanes = [];      // the tags in lanes, top to bottom
        var valueTags = [];  // the others, each drawn as a line or as columns
        var hasRight = false;
        for (var tag = 0; tag < count; ++tag) {
            scaleOf.push(points > 0 ? host.Scale(tag) : "left");
            if (scaleOf[tag] === "lane") lanes.push(tag);
            else valueTags.push(tag);
            if (scaleOf[tag] === "right") hasRight = true;
        }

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
        var barWidth = step * 0.8 / Math.max(valueTags.length, 1);

        // The band of the lanes shown, in canvas pixels from the plot's top: where each lane's
        // row begins, and how high the rows are.
        function band(u) {
            var ratio = window.devicePixelRatio || 1;
            var height = u.bbox && u.bbox.height > 0 ? u.bbox.height : Math.max(u.height - 60, 60) * ratio;
            var shown = lanes.filter(function (t) { return u.series[t + 1].show; });
            var row = shown.length === 0 ? 0 : Math.min(LANE_HEIGHT * ratio, height * BAND_SHARE / shown.length);
            var top = {};
            shown.forEach(function (t, j) { top[t] = height - (shown.length - j) * row; });
            return { height: height, row: row, size: row * shown.length, shown: shown, top: top };
        }

        // A value scale leaves the band below its values free. The range as the values need it
        // is kept for the axis, which labels nothing in the band.
        var valueRanges = {};
        function valueRange(key) {
            return function (u, min, max) {
                if (points === 0) return [0, 1];
                if (min == null || max == null) {
                    // No shown tag on this axis: it goes, and gives its room to the plot.
                    valueRanges[key] = null;
                    return [null, null];
                }
                var range = uPlot.rangeNum(min, max, 0.1, true);
                if (!isFinite(range[0]) || !isFinite(range[1]) || !(range[1] > range[0]))
                    range = min < max ? [min, max] : [min - 1, max + 1];
                valueRanges[key] = range;
                var lanesNow = band(u);
                if (lanesNow.size === 0) return range;
                var share = lanesNow.size / lanesNow.height;
                var below = range[0] - 2 * (range[1] / 2 - range[0] / 2) * share / (1 - share);
                return [isFinite(below) ? below : -Number.MAX_VALUE, range[1]];
            };
        }
        function valueFilter(key) {
            return function (u, splits) {
                var range = valueRanges[key];
                if (!range) return splits;
                var least = range[0] - (range[1] - range[0]) * 1e-9;
                return splits.map(function (v) { return v == null || v < least ? null : v; });
            };
        }

        // A lane's scale puts 1 near the top of its row and 0 near the bottom.
        function laneRange(t) {
            return function (u) {
                var lanesNow = band(u);
                var top = lanesNow.top[t];
                if (top == null) return [0, 1];
                var margin = Math.min(5 * (window.devicePixelRatio || 1), lanesNow.row * 0.25);
                var on = top + margin, off = top + lanesNow.row - margin;
                var span = lanesNow.height / (off - on);
                var max = off / (off - on);
                return [max - span, max];
            };
        }

        // The columns of tag `index`, beside those of the other tags at each time. Where columns
        // are narrower than a pixel, each pixel column gets one from the lowest to the highest of
        // its values (and 0), which is all that drawing every one of them would show.
        function columnPaths(index) {
            return function (u, seriesIdx, idx0, idx1) {
                var values = u.data[seriesIdx];
                var key = u.series[seriesIdx].scale;
                var scale = u.scales[key];
                var box = u.bbox;
                var xMin = u.scales.x.min, yMin = scale.min, yMax = scale.max;
                var xScale = box.width / (u.scales.x.max - xMin);
                var yScale = box.height / (yMax - yMin);
                var shift = index * barWidth - step * 0.4;
                // Columns stand on 0, or on the lowest value the axis shows: not in the lanes.
                var floor = valueRanges[key] ? valueRanges[key][0] : yMin;
                var zero = Math.min(Math.max(0, floor), yMax);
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

        // The line of a tag; `steps` holds each value until the next record, as on/off tags
        // change. Where points lie closer than a pixel, each pixel column gets the line's
        // first, lowest, highest and last value there, which is all that drawing every point
        // would show, and far quicker to build and to draw.
        function linePaths(steps) {
            return function (u, seriesIdx, idx0, idx1) {
                var values = u.data[seriesIdx];
                var scale = u.scales[u.series[seriesIdx].scale];
                var box = u.bbox;
                var xScale = box.width / (u.scales.x.max - u.scales.x.min);
                var yScale = box.height / (scale.max - scale.min);
                var left = box.left - u.scales.x.min * xScale;
                var top = box.top + scale.max * yScale;
                var path = new Path2D();
                var pixel = null, first = 0, low = 0, high = 0, last = 0;
                function add() {
                    if (pixel === null) return;
                    if (steps) path.lineTo(pixel, top - previous * yScale);
                    path.lineTo(pixel, top - first * yScale);
                    if (low !== high) {
                        path.lineTo(pixel, top - low * yScale);
                        path.lineTo(pixel, top - high * yScale);
                    }
                    path.lineTo(pixel, top - last * yScale);
                }
                var previous = 0;
                for (var i = idx0; i <= idx1; ++i) {
                    var at = Math.round(left + xs[i] * xScale);
                    var value = values[i];
                    if (at !== pixel) {
                        add();
                        if (pixel === null) {
                            path.moveTo(at, top - value * yScale);
                            previous = value;
                        } else {
                            previous = last;
                        }
                        pixel = at;
                        first = low = high = last = value;
                    } else {
                        if (value < low) low = value;
                        else if (value > high) high = value;
                        last = value;
                    }
                }
                add();
                // The last value holds to the plot's edge, or as far as the records go.
                if (steps && pixel !== null && idx1 + 1 < xs.length)
                    path.lineTo(Math.min(Math.round(left + xs[idx1 + 1] * xScale), box.left + box.width), top - last * yScale);
                return { stroke: path, fill: null, clip: null, band: null, gaps: null, flags: 0 };
            };
        }

        var scales = {
            x: {
                time: true,
                range: function (u, min, max) {
                    if (points === 0) return [0, 1];
                    if (keptZoom) {
                        keptZoom = false;
                        return [zoomFrom + offset, zoomTo + offset];
                    }
                    // One record stands in the middle.
                    if (points === 1) return [xs[0] - step, xs[0] + step];
                    if (min === max) return [min - step, max + step];
                    return [min, max];
                }
            },
            y: { range: valueRange("y") }
        };
        if (hasRight) scales.y2 = { range: valueRange("y2") };
        if (lanes.length > 0) {
            // The lanes' names are labels of an axis whose numbers are canvas pixels above the
            // plot's bottom.
            scales.lanes = {
                range: function (u) {
                    var lanesNow = band(u);
                    return lanesNow.size === 0 ? [null, null] : [0, lanesNow.height];
                }
            };
        }

        var uSeries = [{
            value: function (u, v) { return v == null ? "--" : formatTime(v, inputFormat); }
        }];
        for (var t = 0; t < count; ++t) {
            var color = COLORS[t % COLORS.length];
            var place = scaleOf[t];
            var isLane = place === "lane";
            if (isLane) scales["lane" + t] = { range: laneRange(t) };
            uSeries.push({
                label: String(names[t]),
                scale: isLane ? "lane" + t : place === "right" ? "y2" : "y",
                stroke: color,
                width: column && !isLane ? 0 : 1.5,
                fill: column && !isLane ? color : undefined,
                paths: isLane ? linePaths(true) : column ? columnPaths(valueTags.indexOf(t)) : linePaths(false),
                // A single record has no line to draw: a point shows it.
                points: { show: points === 1 },
                show: host.GetLegendVisibility(t),
                value: isLane ? function (u, v) { return v == null ? "--" : v ? "on" : "off"; }
                              : function (u, v) { return formatValue(v); }
            });
        }

        // The first range is the zoom the program kept; later ones (a reset) the whole data.
        var zoomFrom = host.ChartGetZoomPt1();
        var zoomTo = host.ChartGetZoomPt2();
        var keptZoom = points > 0 && zoomTo > zoomFrom;
        var reporting = false;
        var drawn = false;

        // The widest time label, measured as the axis draws it.
        var measure = document.createElement("canvas").getContext("2d");
        measure.font = AXIS_FONT;
        var halfLabel = 0;
        if (points > 0) {
            halfLabel = Math.ceil(Math.max(measure.measureText(formatTime(xs[0], outputFormat)).width,
                                           measure.measureText(formatTime(xs[points - 1], outputFormat)).width) / 2) + 2;
        }
        // An axis as wide as its widest label, its tick and the gaps.
        function axisSize(u, values) {
            var widest = 0;
            (values || []).forEach(function (v) { if (v != null) widest = Math.max(widest, measure.measureText(v).width); });
            return Math.max(Math.ceil(widest) + 20, 40);
        }
        function sideSize(u, side) {
            var size = 0;
            u.axes.forEach(function (axis) { if (axis.side === side && axis.show && axis._show) size += axis._size || 0; });
            return size;
        }

        function size() {
            var height = host.ChartHeight() || window.innerHeight;
            return { width: Math.max(window.innerWidth - 10, 200),
                     height: Math.max(height - document.getElementById("heading").offsetHeight - 60, 120) };
        }

        var valueAxis = function (key, side) {
            var filter = valueFilter(key);
            return points > 0 ? {
                scale: key, side: side, font: AXIS_FONT, size: axisSize, values: axisNumbers, filter: filter, incrs: VALUE_STEPS,
                ticks: { filter: filter }, grid: { show: side === 3, filter: filter }
            } : { font: AXIS_FONT, values: function (u, splits) { return splits.map(function () { return ""; }); } };
        };
        var axes = [
            { values: function (u, splits) { return splits.map(function (v) { return points > 0 ? formatTime(v, outputFormat) : ""; }); },
              font: AXIS_FONT,
              grid: { show: points > 0 },
              ticks: { show: points > 0 },
              space: 170,
              size: 40 },
            valueAxis("y", 3)
        ];
        if (hasRight) axes.push(valueAxis("y2", 1));
        if (lanes.length > 0) {
            axes.push({
                scale: "lanes", side: 3, font: AXIS_FONT, size: axisSize, grid: { show: false },
                splits: function (u) {
                    var lanesNow = band(u);
                    return lanesNow.shown.map(function (t) { return lanesNow.height - lanesNow.top[t] - lanesNow.row / 2; });
                },
                values: function (u) { return band(u).shown.map(function (t) { return String(names[t]); }); }
            });
        }

        var options = {
            width: size().width,
            height: size().height,
            ms: 1,
            tzDate: function (ms) { return uPlot.tzDate(new Date(ms), "Etc/UTC"); },
            series: uSeries,
            scales: scales,
            // Time labels centred on ticks at the plot's edges need half a label's room beside them.
            padding: [10, function (u) { return Math.max(halfLabel - sideSize(u, 1), sideSize(u, 1) > 0 ? 0 : 8); }, 0,
                      function (u) { return Math.max(halfLabel - sideSize(u, 3), 0); }],
            // A chart without points has no times or values to label.
            axes: axes,
            cursor: {
                drag: { x: points > 0, y: false, setScale: true },
                y: false,
                // The line stands on the record whose values the legend shows.
                move: function (u, left, top) {
                    if (points === 0 || left < 0) return [left, top];
                    var at = nearestIndex(xs, u.posToVal(left, "x"), u.series[0].idxs ? u.series[0].idxs[0] : 0,
                                          u.series[0].idxs ? u.series[0].idxs[1] : points - 1);
                    var snapped = at < 0 ? left : Math.round(u.valToPos(xs[at], "x"));
                    return [snapped >= 0 && snapped <= u.over.clientWidth ? snapped : left, top];
                }
            },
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
                    if (index > 0 && opts && typeof opts.show === "boolean") {
                        host.SetLegendVisibility(index - 1, !opts.show);
                        // The band and every axis change with a lane or an axis's last tag.
                        if (lanes.length > 0 || hasRight) relayout();
                    }
                }],
                drawAxes: [function (u) {
                    var lanesNow = band(u);
                    if (lanesNow.size === 0) return;
                    // Lines between the values and the lanes, and between the lanes.
                    var ctx = u.ctx, box = u.bbox;
                    ctx.save();
                    ctx.strokeStyle = "#c8c8c8";
                    ctx.lineWidth = 1;
                    ctx.beginPath();
                    lanesNow.shown.forEach(function (t) {
                        var y = Math.round(box.top + lanesNow.top[t]) + 0.5;
                        ctx.moveTo(box.left, y);
                        ctx.lineTo(box.left + box.width, y);
                    });
                    ctx.stroke();
                    ctx.restore();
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

        // Points the program appends while it follows a growing log: the columns grow and the
        // chart draws them without a new page. A chart that showed every point shows every
        // point again; one whose range ended at the newest point slides by as much as the
        // newest moved, keeping its width; any other zoom stays. True when they were taken.
        var stores = null;
        window.qorAppendPoints = function (update) {
            var stamps = update && Array.isArray(update.stamps) ? update.stamps : null;
            var values = update && Array.isArray(update.values) ? update.values : null;
            if (!stamps || !values || values.length !== ys.length || points === 0) return false;
            var n = stamps.length;
            for (var s = 0; s < values.length; ++s)
                if (!Array.isArray(values[s]) || values[s].length !== n) return false;
            // Sent again after an answer that was lost: taken already.
            if (Number(update.from) !== points) return points === Number(update.from) + n;
            if (n === 0) return true;
            var min = chart.scales.x.min, max = chart.scales.x.max;
            var newestBefore = xs[points - 1];
            var whole = min <= xs[0] && max >= newestBefore;
            var atNewest = !whole && max >= newestBefore;
            // The columns live in stores with room to spare, shown as views of their filled
            // part, so that an append copies them only when its store is full.
            if (!stores || stores[0].length < points + n) {
                var room = Math.max(points + n, Math.ceil(points * 1.25));
                stores = [xs].concat(ys).map(function (column) {
                    var store = new Float64Array(room);
                    store.set(column);
                    return store;
                });
            }
            for (var i = 0; i < n; ++i) stores[0][points + i] = Number(stamps[i]) + offset;
            for (s = 0; s < ys.length; ++s)
                for (i = 0; i < n; ++i) stores[s + 1][points + i] = Number(values[s][i]);
            points += n;
            xs = stores[0].subarray(0, points);
            ys = stores.slice(1).map(function (store) { return store.subarray(0, points); });
            if (typeof update.title === "string") document.getElementById("title").textContent = update.title;
            // One drawing for the new data and the slide.
            chart.batch(function () {
                chart.setData([xs].concat(ys), whole);
                if (atNewest) {
                    var moved = xs[points - 1] - newestBefore;
                    chart.setScale("x", { min: min + moved, max: max + moved });
                }
            });
            return true;
        };

        // Every scale anew, for the band's new height or the lanes shown; the x range stays.
        function relayout() {
            // Before the chart's first commit its scales are still to be set anyway.
            if (points === 0 || chart.scales.x.min == null) return;
            chart.setScale("x", { min: chart.scales.x.min, max: chart.scales.x.max });
        }
        function resize(width, height) {
            chart.setSize({ width: width, height: height });
            relayout();
        }

        if (points === 0) {
            var note = document.createElement("div");
            note.className = "empty";
            note.textContent = host.EmptyText();
            chart.over.appendChild(note);
        }
        // Overflow of the legend shrinks the plot, so the whole chart stays in the window.
        var overflow = document.body.scrollHeight - window.innerHeight;
        if (overflow > 0) resize(options.width, Math.max(options.height - overflow, 120));
        // A resize to the size the chart was laid out for needs no new drawing.
        var laidOut = size();
        window.addEventListener("resize", function () {
            var next = size();
            if (next.width === laidOut.width && next.height === laidOut.height) return;
            laidOut = next;
            resize(next.width, next.height);
        });

        container.tabIndex = 0;
        container.setAttribute("aria-label", "Graph View");
        setUpMenu(chart, container);
    }

    // The chart as the screen shows it, under its title and over its legend, as a PNG image in
    // base64.
    function chartImage(u) {
        var ratio = window.devicePixelRatio || 1;
        var source = u.ctx.canvas;
        var width = source.width;
        var lines = [document.getElementById("title").textContent, document.getElementById("subtitle").textContent]
            .filter(function (line) { return line !== ""; });
        var entries = [];
        for (var s = 1; s < u.series.length; ++s)
            if (u.series[s].show) entries.push({ label: u.series[s].label, color: u.series[s].stroke(u, s) });

        var image = document.createElement("canvas");
        var ctx = image.getContext("2d");
        var font = 12 * ratio;
        ctx.font = "bold " + font + "px Dosis, \"DejaVu Sans\", sans-serif";
        var swatch = 14 * ratio, gap = 16 * ratio, line = 20 * ratio;
        // The legend's entries in rows as wide as the chart.
        var rows = [[]], rowWidth = 0;
        entries.forEach(function (entry) {
            entry.width = swatch + 6 * ratio + ctx.measureText(entry.label).width;
            if (rowWidth > 0 && rowWidth + entry.width > width - 2 * gap) {
                rows.push([]);
                rowWidth = 0;
            }
            rows[rows.length - 1].push(entry);
            rowWidth += entry.width + gap;
        });
        var head = (lines.length * line) + 8 * ratio;
        var foot = entries.length > 0 ? rows.length * line + 8 * ratio : 0;
        image.width = width;
        image.height = head + source.height + foot;
        ctx.fillStyle = "#fff";
        ctx.fillRect(0, 0, image.width, image.height);
        ctx.fillStyle = "#333";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        lines.forEach(function (text, i) {
            ctx.font = (i === 0 ? "bold " + 14 * ratio : 11 * ratio) + "px Dosis, \"DejaVu Sans\", sans-serif";
            ctx.fillText(text, width / 2, 4 * ratio + (i + 0.5) * line);
        });
        ctx.drawImage(source, 0, head);
        ctx.font = "bold " + font + "px Dosis, \"DejaVu Sans\", sans-serif";
        ctx.textAlign = "left";
        rows.forEach(function (row, r) {
            var total = row.reduce(function (sum, entry) { return sum + entry.width; }, 0) + gap * (row.length - 1);
            var x = (width - total) / 2;
            var y = head + source.height + 4 * ratio + (r + 0.5) * line;
            row.forEach(function (entry) {
                ctx.fillStyle = entry.color;
                ctx.fillRect(x, y - swatch / 2 + 1, swatch, swatch - 2);
                ctx.fillStyle = "#333";
                ctx.fillText(entry.label, x + swatch + 6 * ratio, y);
                x += entry.width + gap;
            });
        });
        var url = image.toDataURL("image/png");
        var comma = url.indexOf(",");
        return url.indexOf("data:image/png;base64,") === 0 ? url.slice(comma + 1) : "";
    }

    // The chart's own menu, on a right click or the menu key (or Shift+F10) where the chart has
    // the keyboard: Up and Down move, Enter chooses, Escape or a click elsewhere closes it.
    function setUpMenu(u, container) {
        var menu = document.getElementById("menu");
        var items = Array.prototype.slice.call(menu.querySelectorAll("[role=menuitem]"));
        var opener = null;

        function close() {
            if (menu.hidden) return;
            menu.hidden = true;
            if (opener) opener.focus();
        }
        function open(x, y) {
            opener = document.activeElement;
            menu.hidden = false;
            var left = Math.max(Math.min(x, window.innerWidth - menu.offsetWidth - 2), 0);
            var top = Math.max(Math.min(y, window.innerHeight - menu.offsetHeight - 2), 0);
            menu.style.left = left + "px";
            menu.style.top = top + "px";
            items[0].focus();
        }
        function choose(item) {
            close();
            var command = item.getAttribute("data-command");
            if (command === "save") {
                var image = "";
                try {
                    image = chartImage(u);
                } catch (e) {
                    image = "";
                }
                host.SaveImage(image);
            } else if (command === "reset" && points > 0) {
                u.setScale("x", { min: u.data[0][0], max: u.data[0][points - 1] });
            }
        }

        document.addEventListener("contextmenu", function (event) {
            event.preventDefault();
            if (!container.contains(event.target)) return;
            // From the keyboard the menu opens at the chart's corner.
            if (event.button !== 2 && event.clientX === 0 && event.clientY === 0) {
                var box = u.over.getBoundingClientRect();
                open(box.left + 8, box.top + 8);
            } else {
                open(event.clientX, event.clientY);
            }
        });
        container.addEventListener("keydown", function (event) {
            if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
                event.preventDefault();
                var box = u.over.getBoundingClientRect();
                open(box.left + 8, box.top + 8);
            }
        });
        menu.addEventListener("keydown", function (event) {
            var at = items.indexOf(document.activeElement);
            if (event.key === "Escape") {
                close();
            } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
                var next = (at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length;
                items[next].focus();
            } else if ((event.key === "Enter" || event.key === " ") && at >= 0) {
                choose(items[at]);
            } else if (event.key !== "Tab") {
                return;
            }
            event.preventDefault();
            event.stopPropagation();
        });
        items.forEach(function (item) {
            item.addEventListener("click", function () { choose(item); });
            item.addEventListener("mouseenter", function () { item.focus(); });
        });
        document.addEventListener("mousedown", function (event) {
            if (!menu.contains(event.target)) close();
        }, true);
        menu.addEventListener("focusout", function (event) {
            if (!menu.contains(event.relatedTarget)) close();
        });
    }

    if (points > 0) {
        // The document completes before the series come; "drawn" or "error" follows.
        post("loading");
        (window.qorChartBytes || Promise.reject(new Error("series.bin was not fetched"))).then(start);
    } else {
        start(null);
    }
})();
