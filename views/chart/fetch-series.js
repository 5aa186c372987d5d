// The packed series start coming while the drawing library loads.
if (window.qorChartSeries && window.qorChartSeries.points > 0) {
    window.qorChartBytes = fetch("series.bin" + location.search).then(function (response) {
        if (!response.ok) throw new Error("series.bin: " + response.status);
        return response.arrayBuffer();
    });
}
