#pragma once
// A library page over a real database in a private profile, in a window
// with the top notices, the fake account service and a recorded URL opener.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "motor/canal.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/biblioteca/estado_da_biblioteca.hpp"

namespace teste {

class ComBiblioteca : public EstadoTeste {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  zerezi::Conversation conversa(const std::string& titulo, std::optional<std::string> remoto = std::nullopt);
  zerezi::Message mensagem(const zerezi::Conversation& c, const std::string& papel,
                           std::vector<zerezi::ContentPart> partes, std::int64_t quando,
                           std::optional<std::string> id = std::nullopt);
  // A real image file under the profile, and its part.
  zerezi::ContentPart imagem(const std::string& nome, bool sensivel = false);
  static zerezi::ContentPart link(const std::string& endereco, const std::string& nome);

  // The page, placed in the window and loaded.
  GtkWidget* abrir(std::optional<std::string> conversaId = std::nullopt, bool embutida = false);
  zerezi::biblioteca_ui::EstadoDaBiblioteca& e() const;
  bool carregou();
  GtkWidget* w(const std::string& nome) const;
  std::string texto(const std::string& nome) const;
  std::vector<std::string> nomes() const; // loaded entries' names, in order
  // Presses the named button of the named dialog once it is up.
  bool responder(const std::string& dialogo, const std::string& botao);
  bool avisou(const std::string& texto) const;
  void entrarNaConta(const std::string& chave = "chave-1") { adicionarProvedorDaConta(servico.endereco(), chave); }

  fakes::ServicoDeConta servico;
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* pagina = nullptr;
  std::vector<std::string> abertas; // addresses handed to the desktop opener

private:
  std::unique_ptr<motor::CanalDeMetodo> urls_;
};

} // namespace teste
