#include "tests/ui/perfil/apoio_do_perfil.hpp"

#include <chrono>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/profile_page/profile_page.hpp"

namespace teste {

using namespace std::chrono_literals;


void ComPerfil::SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

void ComPerfil::SetUp() {
  ComServico::SetUp();
  sincronizacaoDaConta(*estado).enderecoDaConta = [this] { return servico.endereco(); };
  auto [nativo, app] = motor::Mensageiro::par();
  urls_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
  urls_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    if (const motor::Valor* url = chamada.argumento.em("url")) abertas.push_back(url->texto());
    if (navegadorFalha)
      r.erro("sem_navegador", "nada abriu");
    else
      r.sucesso();
  });
  zerezi::AberturaDeUrls::instance().usarMensageiro(app);
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
  sobreposicao = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
  zerezi::FaixasDoTopo::instalar([this] { return sobreposicao; });
}

void ComPerfil::TearDown() {
  // A sign-out started from the page runs detached; the state it resumes on goes below.
  esperarAte([this] { return !sincronizacaoDaConta(*estado).saindoDaConta; });
  for (const char* nome : {"perfil-nome-dialogo", "perfil-sair-dialogo", "perfil-google-dialogo"})
    while (GtkWidget* d = janelaChamada(nome)) gtk_widget_destroy(d);
  zerezi::FaixasDoTopo::instalar({});
  gtk_widget_destroy(janela);
  girar(50ms);
  urls_.reset();
  ComServico::TearDown();
}

void ComPerfil::entrarComConta(const std::string& chave) {
  entrarNaConta(chave);
  base::rodar(sincronizacaoDaConta(*estado).carregarConta(true));
}

GtkWidget* ComPerfil::abrir() {
  pagina = zerezi::ProfilePage(*estado, false);
  gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
  gtk_widget_show_all(janela);
  girar(20ms);
  return pagina;
}

GtkWidget* ComPerfil::esperarPor(const std::string& nome) {
  GtkWidget* w = nullptr;
  esperarAte([&] { return (w = achar(pagina, nome)) != nullptr; });
  return w;
}

GtkWidget* ComPerfil::na(const std::string& aba, const std::string& nome) const {
  GtkWidget* lista = achar(pagina, aba);
  return lista ? achar(lista, nome) : nullptr;
}

std::string ComPerfil::texto(const std::string& nome) const {
  GtkWidget* w = achar(pagina, nome);
  return w ? textoDe(w) : "<" + nome + " not found>";
}

void ComPerfil::clicar(const std::string& nome) {
  GtkWidget* b = achar(pagina, nome);
  ASSERT_NE(b, nullptr) << nome;
  gtk_button_clicked(GTK_BUTTON(b));
  girar(5ms);
}

std::vector<std::string> ComPerfil::avisos() const {
  std::vector<std::string> r;
  for (GtkWidget* w : todos(sobreposicao, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0; }))
    r.push_back(textoDe(w));
  return r;
}

std::vector<fakes::PedidoAoServico> ComPerfil::pedidosA(const std::string& metodo, const std::string& caminho) const {
  std::vector<fakes::PedidoAoServico> r;
  for (const auto& p : servico.pedidos())
    if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
  return r;
}

bool ComPerfil::responder(const std::string& nome, bool sim) {
  GtkWidget* d = nullptr;
  if (!esperarAte([&] { return (d = janelaChamada(nome)) != nullptr; })) return false;
  GtkWidget* b = achar(d, nome + (sim ? "-sim" : "-nao"));
  if (!b) return false;
  gtk_button_clicked(GTK_BUTTON(b));
  girar(5ms);
  return true;
}

} // namespace teste
