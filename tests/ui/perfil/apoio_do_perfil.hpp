#pragma once
// A window holding the profile page over the fake account service, with the
// browser opener replaced by a recorder.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "motor/canal.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/fakes/perfil_falso.hpp"

namespace teste {

class ComPerfil : public ComServico {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Signs in with `chave`, the account loaded from the fake.
  void entrarComConta(const std::string& chave = "zk-live-0123456789abcd");
  GtkWidget* abrir();
  // Spins the loop until `nome` is found under the page (or a while passed).
  GtkWidget* esperarPor(const std::string& nome);
  GtkWidget* na(const std::string& aba, const std::string& nome) const;
  std::string texto(const std::string& nome) const;
  void clicar(const std::string& nome);
  std::vector<std::string> avisos() const;
  std::vector<fakes::PedidoAoServico> pedidosA(const std::string& metodo, const std::string& caminho) const;
  // Answers the dialog named `nome` with its yes or no button.
  bool responder(const std::string& nome, bool sim);

  fakes::PerfilFalso perfil{servico};
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* pagina = nullptr;
  std::vector<std::string> abertas; // addresses given to the browser
  bool navegadorFalha = false;

private:
  std::unique_ptr<motor::CanalDeMetodo> urls_;
};

} // namespace teste
