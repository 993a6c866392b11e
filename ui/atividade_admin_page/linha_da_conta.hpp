#pragma once
// One online account's card, kept across refreshes: the page hands it the
// next entry and it changes only the texts that changed, so that 500 cards
// redraw every 10 s without a pause on screen.
#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::atividade {

class LinhaDaConta {
public:
  // `largo`: the columns of a wide list, else name over two tags.
  explicit LinhaDaConta(bool largo);
  ~LinhaDaConta();
  LinhaDaConta(const LinhaDaConta&) = delete;
  LinhaDaConta& operator=(const LinhaDaConta&) = delete;

  GtkWidget* raiz() const { return raiz_; }
  bool larga() const { return largo_; }
  // Shows `conta` as the card at `indice` (from 0) of the visible list;
  // false when it already did, so nothing changed.
  bool mostrar(const nlohmann::json& conta, std::size_t indice, bool mascarado, bool aberta);
  bool aberta() const;
  // The entry's own key (its e-mail, else its name), for keeping it open
  // across refreshes; never shown.
  const std::string& chave() const { return chave_; }

private:
  void preencherDetalhe();

  bool largo_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* cabeca_ = nullptr;
  GtkWidget* avatar_ = nullptr;
  GtkWidget* iniciais_ = nullptr;
  GtkWidget* nome_ = nullptr;
  GtkWidget* email_ = nullptr;
  GtkWidget* lugarDaCategoria_ = nullptr;
  GtkWidget* lugarDoPlano_ = nullptr;
  GtkWidget* tempo_ = nullptr;
  GtkWidget* aparelhos_ = nullptr;
  GtkWidget* hoje_ = nullptr;
  GtkWidget* periodo_ = nullptr;
  GtkWidget* detalhe_ = nullptr;
  GtkWidget* seta_ = nullptr;
  std::unique_ptr<nlohmann::json> conta_;
  std::string chave_;
  std::string categoria_ = "\x01";
  std::string plano_ = "\x01";
  std::string detalheFeito_; // the entry the open detail shows, as JSON
  bool mascarado_ = true;
  std::size_t indice_ = static_cast<std::size_t>(-1);
};

} // namespace zerezi::atividade
