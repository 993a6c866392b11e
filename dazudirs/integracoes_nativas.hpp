#pragma once
// Which companion, if any, lives on the desktop, and the desktop mascot kept
// in step with it: off, shown inside the app while its window is in front,
// or a window process of its own while it is not.
#include <functional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Dazudir;
class FilaDePassos;
class VigiaDoHumor;
enum class HumorDaDazudir;

class LigacaoDoDesktop {
public:
  static LigacaoDoDesktop& instance();

  // What this layer reads of the application; start-up fills it before
  // registrar().
  struct Ganchos {
    // The signed-in account's id, empty when signed out.
    std::function<std::string()> contaAtual;
    // The main window is in front (its life cycle is resumed).
    std::function<bool()> emPrimeiroPlano;
    // The platform asks to disable animations.
    std::function<bool()> reduzirMovimento;
  };
  void usar(Ganchos ganchos);

  // Once per main process: wires the desktop mascot's requests, follows the
  // engine, the presence settings and the alerts, and reads them now.
  void registrar(std::function<void(std::string)> abrirDazudir);
  // The window came to the front or left it.
  void cicloMudou(bool emPrimeiroPlano);
  // The platform's accessibility settings changed.
  void acessibilidadeMudou();

  bool registrado() const { return registrado_; }
  // "" at first; then "" or account + ":" + the desktop companion's id.
  const std::string& chaveAtual() const { return chaveAtual_; }
  // "" at first; then "desligado", "desktop-interno" or "desktop".
  const std::string& modoAtual() const { return modoAtual_; }
  // Waits for every step asked so far.
  base::Tarefa<void> esvaziar();

  // The mascot's balloon was tapped: delivers the alert only while it is
  // still the companion's current one and balloons are on.
  base::Tarefa<void> abrirAlerta(std::string dazudirId, std::string alertaId);

private:
  LigacaoDoDesktop();
  void ler();
  void humorMudou();
  void enviar(HumorDaDazudir humor, const Dazudir& dazudir);
  std::string conta() const;

  Ganchos ganchos_;
  std::function<void(std::string)> abrirDazudir_;
  bool registrado_ = false;
  bool emPrimeiroPlano_ = true;
  std::string chaveAtual_;
  std::string modoAtual_;
  VigiaDoHumor* vigia_ = nullptr;
  base::Ouvivel::Id ouvinteDaVigia_ = 0;
  FilaDePassos* fila_;
};

} // namespace zerezi
