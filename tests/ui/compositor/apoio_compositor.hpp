#pragma once
// A chat page over a real state in a window, with real key presses on the
// compose box's field.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

namespace teste {

struct PaginaComCompositor : EstadoTeste {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Opens the page (after the test has prepared the state).
  void abrirPagina(int largura = 1100);
  GtkWidget* campo();
  std::string textoDoCampo();
  void digitar(const std::string& texto);
  // A key press sent to the field as the window would send it.
  void tecla(guint valor, guint modificadores);
  void clicar(const std::string& nome);

  std::optional<zerezi::Conversation> conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

} // namespace teste
