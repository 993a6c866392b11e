#pragma once
// A window with a stand-in sidebar (a row and a folder header inside the
// notices' overlay) over a state with the fake account service.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/app/operacoes/apoio.hpp"

namespace teste {

class AcoesTeste : public ComServico {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A visible widget named `nome` in any toplevel (menus, panels, dialogs).
  static GtkWidget* aberto(const std::string& nome);
  static GtkWidget* esperarAberto(const std::string& nome);
  // Picks the entry `item` of the open menu `menu`.
  static void escolher(const std::string& menu, const std::string& item);
  // Answers the open dialog `dialogo` with the button of `resposta`, after
  // typing `texto` into its field when given.
  static void responder(const std::string& dialogo, const std::string& resposta, const char* texto = nullptr);
  static std::string textoDoDialogo(const std::string& dialogo);
  // The labels under `raiz`.
  static std::vector<std::string> rotulos(GtkWidget* raiz);
  bool avisou(const std::string& texto) const;
  void recarregar();
  void esconderTodos();

  GtkWidget* janela = nullptr;
  GtkWidget* lateral = nullptr;
  GtkWidget* linha = nullptr;
  GtkWidget* cabecalho = nullptr;
};

} // namespace teste
