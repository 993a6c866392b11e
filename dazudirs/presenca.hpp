#pragma once
// Where each companion's mascot lives (its conversation, floating in the
// window, or a desktop window) and how, per account and companion, kept in
// the settings store of this computer.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace base {
class Sinal;
}

namespace zerezi {

class DazudirsEstado;

enum class ModoDePresenca { conversa, app, sistema };

// The stored name of a mode, and back (none for any other text).
const char* nomeDoModo(ModoDePresenca modo);
std::optional<ModoDePresenca> modoPorNome(std::string_view nome);

struct ConfiguracaoDePresenca {
  ModoDePresenca modo = ModoDePresenca::conversa;
  bool fixada = true;
  bool direita = true;
  bool baloesDeAlerta = true;
  int intervaloAlertasMinutos = 30; // 5, 15, 30, 60 or 120

  struct Troca {
    std::optional<ModoDePresenca> modo;
    std::optional<bool> fixada;
    std::optional<bool> baloesDeAlerta;
    std::optional<int> intervaloAlertasMinutos;
  };
  // `direita` is always kept.
  ConfiguracaoDePresenca copyWith(const Troca& troca) const;

  nlohmann::json toJson() const;
  // Never fails: what is missing or out of its choices takes the default.
  static ConfiguracaoDePresenca fromJson(const nlohmann::json& objeto);

  friend bool operator==(const ConfiguracaoDePresenca&, const ConfiguracaoDePresenca&) = default;
};

// Points and rectangles in one coordinate space (the window's or the screen's).
struct PontoDaDazudir {
  double x = 0;
  double y = 0;
  friend bool operator==(const PontoDaDazudir&, const PontoDaDazudir&) = default;
};
struct RetanguloDaDazudir {
  double esquerda = 0;
  double topo = 0;
  double direita = 0;
  double base = 0;
};

// Where the eyes look for a pointer at `ponto`: its offset from the centre of
// `corpo` over 180 pixels, each axis clamped to -1..1; (0, 0) for a point
// that is not finite or an empty rectangle.
PontoDaDazudir olharParaCursorDaDazudir(PontoDaDazudir ponto, RetanguloDaDazudir corpo);

class PresencaDasDazudirs : public base::Ouvivel {
public:
  static PresencaDasDazudirs& instance();

  // Reads and writes the settings store through the engine's hooks.
  explicit PresencaDasDazudirs(DazudirsEstado& motor);
  ~PresencaDasDazudirs() override;

  // "dazudir-presenca:" + account + ":" + companion, both URI-encoded.
  static std::string chave(std::string_view conta, std::string_view dazudirId);

  // The key's one load, shared by every call for the process's life; with an
  // empty account or companion, done at once.
  base::Tarefa<void> carregar(std::string conta, std::string dazudirId);
  // The cached record, else the default; never loads.
  ConfiguracaoDePresenca ler(const std::string& conta, const std::string& dazudirId) const;
  base::Tarefa<void> definir(std::string conta, std::string dazudirId, ConfiguracaoDePresenca configuracao);
  // For the signed-in account and a companion the engine has: makes it the
  // chosen mascot, then stores the mode.
  base::Tarefa<void> escolherModo(std::string conta, std::string dazudirId, ModoDePresenca modo);

  // Tests start from nothing cached.
  void esquecer();

private:
  DazudirsEstado& motor_;
  std::map<std::string, ConfiguracaoDePresenca> cache_;
  std::map<std::string, std::shared_ptr<base::Sinal>> cargas_;
};

} // namespace zerezi
