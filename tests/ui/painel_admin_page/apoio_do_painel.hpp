#pragma once
// The operations panel on screen for the tests: a window with the notices'
// overlay, a staff key on the fake panel, and readers of what the page shows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/painel_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"

namespace teste_painel_admin {

inline constexpr const char* kEquipe = "chave-da-equipe";

class PainelNaTela : public teste::PaginaAdminNaTela {
protected:
  // Opens `secao` signed in with `chave` and waits for the first load.
  void abrir(const std::string& secao, const std::string& chave = kEquipe);
  void mostrar(const std::string& secao);
  bool carregou();
  // Waits for the `n`-th read of the panel and its end.
  bool recarregou(std::size_t n);

  zerezi::painel_admin::Painel& estadoDaPagina() const;
  std::string texto(const std::string& nome) const;
  // Shown, whatever it says.
  bool visivel(const std::string& nome) const;
  std::string contagem() const;
  // (value, label) of every counter card.
  std::vector<std::pair<std::string, std::string>> contadores() const;
  // The titles of the rows shown, in order.
  std::vector<std::string> titulos() const;
  void clicar(const std::string& nome);
  void escolher(const std::string& nome);
  void digitar(const std::string& texto);
  bool aviso(const std::string& texto) const;
  // The one editor dialog open, waited for.
  GtkWidget* dialogo(const std::string& nome) const;
  void preencher(GtkWidget* dialogo, const std::string& campo, const std::string& texto);
  void responder(GtkWidget* dialogo, int resposta);

  fakes::PainelAdminNaConta painel{servico, {kEquipe}};
};

} // namespace teste_painel_admin
