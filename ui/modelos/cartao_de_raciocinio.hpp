#pragma once
// The reasoning card of the model sheet: the level on a slider, the model it
// applies to, and a reset to the model's default.
#include <functional>
#include <string>
#include <vector>

#include "ui/modelos/regras_do_seletor.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class CartaoDeRaciocinio {
public:
  // The card's widget owns it: use criar() and reach it through de().
  static CartaoDeRaciocinio* criar(std::function<void(std::string)> aoEscolher, std::function<void()> aoTocarNoModelo);
  static CartaoDeRaciocinio* de(GtkWidget* widget);

  GtkWidget* widget() const { return raiz_; }
  void definir(std::vector<std::string> niveis, std::string nivel, std::string nivelPadrao, std::string rotuloModelo);
  const seletor_modelo::ControleDoNivel& controle() const { return controle_; }

private:
  CartaoDeRaciocinio(std::function<void(std::string)> aoEscolher, std::function<void()> aoTocarNoModelo);
  void mostrar();
  void escolher(const std::optional<std::string>& nivel);

  std::function<void(std::string)> aoEscolher_;
  std::function<void()> aoTocarNoModelo_;
  seletor_modelo::ControleDoNivel controle_;
  std::string nivel_;
  std::string nivelPadrao_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* rotuloNivel_ = nullptr;
  GtkWidget* modelo_ = nullptr;
  GtkWidget* restaurar_ = nullptr;
  GtkWidget* deslizante_ = nullptr;
  bool ajustando_ = false;
};

} // namespace zerezi
