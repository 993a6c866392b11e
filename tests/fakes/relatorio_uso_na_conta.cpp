// Stand-in until the routes are served.
namespace fakes {}
