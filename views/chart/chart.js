// Draws the program's series as lines or columns with uPlot. The program served its state as
// window.qorChartState and window.qorChartSeries before this script runs; changes of the zoom
// and of hidden series go back to it as messages, and "drawn" once the chart is on screen.
(function () {
    "use strict";

    function post(text) {
        var handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers && handlers.qorHost) handlers.qorHost.postMessage(text);
    }

    window.addEventListener("error", function (event) {
        post("error " + (event.message || "script error"));
    });

    // What the program gives the page, by the names of its host interface.
    var state = window.qorChartState || {};
    var host = {
        ChartGetData: function () { return Array.isArray(window.qorChartSeries) ? window.qorChartSeries : []; },
        ChartGetType: function () { return state.type === "column" ? "column" : "line"; },
        ChartGetTitle: function () { return String(state.title || ""); },
        ChartGetSubTitle: function () { return String(state.subTitle || ""); },
        GetChartOutputFormat: function () { return String(state.outputFormat || "%b%d,%Y %H:%M:%S"); },
        GetChartInputFormat: function () { return String(state.inputFormat || "%m/%d/%Y %H:%M:%S"); },
        ChartGetZoomPt1: function () { return Number((state.zoom || [])[0]) || 0; },
        ChartGetZoomPt2: function () { return Number((state.zoom || [])[1]) || 0; },
        ChartHeight: function () { return Number(state.height) || 0; },
        GetLegendVisibility: function (series) { return (state.hidden || []).indexOf(series) < 0; },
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

    var COLORS = ["#2f7ed8", "#0d233a", "#8bbc21", "#910000", "#1aadce", "#492970", "#f28f43", "#77a1e5",
                  "#c42525", "#a6c96a"];

    var series = host.ChartGetData();
    var count = series.length;
    var points = count > 0 && Array.isArray(series[0].data) ? series[0].data.length : 0;
    var xs = new Float64Array(points);
    var ys = [];
    for (var i = 0; i < points; ++i) xs[i] = series[0].data[i][0] + offset;
    for (var s = 0; s < count; ++s) {
        var data = Array.isArray(series[s].data) ? series[s].data : [];
        var y = new Float64Array(points);
        for (var j = 0; j < points && j < data.length; ++j) y[j] = data[j][1];
        ys.push(y);
    }

    document.getElementById("title").textContent = host.ChartGetTitle();
    document.getElementById("subtitle").textContent = host.ChartGetSubTitle();

    var column = host.ChartGetType() === "column";
    var inputFormat = host.GetChartInputFormat();
    var outputFormat = host.GetChartOutputFormat();

    // Columns of one time stand side by side within the smallest step between two times.
    var step = 1000;
    if (points > 1) {
        step = Infinity;
        for (var k = 1; k < points; ++k) {
            var gap = xs[k] - xs[k - 1];
            if (gap > 0 && gap < step) step = gap;
        }
        if (!isFinite(step)) step = 1000;
    }
    var barWidth = step * 0.8 / Math.max(count, 1);

    function columnPaths(index) {
        var lefts = null;
        return uPlot.paths.bars({
            disp: {
                x0: {
                    unit: 1,
                    values: function () {
                        if (lefts === null) {
                            lefts = new Float64Array(points);
                            for (var p = 0; p < points; ++p) lefts[p] = xs[p] - step * 0.4 + index * barWidth;
                        }
                        return lefts;
                    }
                },
                size: { unit: 1, values: function () { return [barWidth]; } }
            }
        });
    }

    var uSeries = [{
        value: function (u, v) { return v == null ? "--" : formatTime(v, inputFormat); }
    }];
    for (var t = 0; t < count; ++t) {
        var color = COLORS[t % COLORS.length];
        uSeries.push({
            label: String(series[t].name),
            stroke: color,
            width: column ? 0 : 1.5,
            fill: column ? color : undefined,
            paths: column ? columnPaths(t) : undefined,
            points: { show: false },
            show: host.GetLegendVisibility(t)
        });
    }

    // The first range is the zoom the program kept; later ones (a reset) the whole data.
    var zoomFrom = host.ChartGetZoomPt1();
    var zoomTo = host.ChartGetZoomPt2();
    var keptZoom = zoomTo > zoomFrom;
    var reporting = false;
    var drawn = false;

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
                    if (keptZoom) {
                        keptZoom = false;
                        return [zoomFrom + offset, zoomTo + offset];
                    }
                    if (min === max) return [min - step, max + step];
                    return [min, max];
                }
            }
        },
        axes: [
            { values: function (u, splits) { return splits.map(function (v) { return formatTime(v, outputFormat); }); },
              space: 170,
              size: 40 },
            {}
        ],
        cursor: { drag: { x: true, y: false, setScale: true } },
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
    // Overflow of the legend shrinks the plot, so the whole chart stays in the window.
    var overflow = document.body.scrollHeight - window.innerHeight;
    if (overflow > 0) chart.setSize({ width: options.width, height: Math.max(options.height - overflow, 120) });
    window.addEventListener("resize", function () {
        var next = size();
        chart.setSize({ width: next.width, height: next.height });
    });
    document.addEventListener("contextmenu", function (event) { event.preventDefault(); });
})();
