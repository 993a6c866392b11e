#pragma once
// The application state's operations are split by family into base classes
// of AppState; each family reaches the whole object through app().
namespace zerezi {

class AppState;

template <typename Familia>
class FamiliaDoEstado {
protected:
  AppState& app();
  const AppState& app() const;
};

} // namespace zerezi
