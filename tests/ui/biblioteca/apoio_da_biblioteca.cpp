#include "tests/ui/biblioteca/apoio_da_biblioteca.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/biblioteca/biblioteca_page.hpp"

namespace teste {

using namespace std::chrono_literals;
using namespace zerezi;

void ComBiblioteca::SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

void ComBiblioteca::SetUp() {
  EstadoTeste::SetUp();
  auto [nativo, app] = motor::Mensageiro::par();
  urls_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
  urls_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    if (const motor::Valor* url = chamada.argumento.em("url")) abertas.push_back(url->texto());
    r.sucesso();
  });
  AberturaDeUrls::instance().usarMensageiro(app);
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 800);
  sobreposicao = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
  FaixasDoTopo::instalar([this] { return sobreposicao; });
}

void ComBiblioteca::TearDown() {
  for (const char* nome : {"dialogo-excluir-midia", "dialogo-nuvem-sensivel", "biblioteca-periodo-dialogo"})
    while (GtkWidget* d = janelaChamada(nome)) gtk_widget_destroy(d);
  FaixasDoTopo::instalar({});
  gtk_widget_destroy(janela);
  girar(50ms);
  urls_.reset();
  EstadoTeste::TearDown();
}

Conversation ComBiblioteca::conversa(const std::string& titulo, std::optional<std::string> remoto) {
  Conversation c(NucleoDoEstado::newId(), "", "", "", titulo, 1, 1);
  c.remoteId = remoto;
  c.sincroniza = remoto.has_value();
  base::rodar(db->upsertConversation(c));
  return c;
}

Message ComBiblioteca::mensagem(const Conversation& c, const std::string& papel, std::vector<ContentPart> partes,
                                std::int64_t quando, std::optional<std::string> id) {
  Message m(id.value_or(NucleoDoEstado::newId()), c.id(), papel, std::move(partes), quando, quando);
  base::rodar(db->upsertMessage(m));
  return m;
}

ContentPart ComBiblioteca::imagem(const std::string& nome, bool sensivel) {
  const auto caminho = std::filesystem::path(raiz_) / nome;
  std::ofstream(caminho, std::ios::binary) << "\x89PNG\r\n";
  return ContentPart::image("image/png", caminho.string(), std::nullopt, std::nullopt, nome, std::nullopt, sensivel);
}

ContentPart ComBiblioteca::link(const std::string& endereco, const std::string& nome) {
  ContentPart::Campos c;
  c.type = "arquivo_remoto";
  c.text = endereco;
  c.storage = "remoto";
  c.nome = nome;
  return ContentPart(std::move(c));
}

GtkWidget* ComBiblioteca::abrir(std::optional<std::string> conversaId, bool embutida) {
  pagina = BibliotecaPage(*estado, std::move(conversaId), embutida);
  gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
  gtk_widget_show_all(janela);
  EXPECT_TRUE(carregou());
  return pagina;
}

biblioteca_ui::EstadoDaBiblioteca& ComBiblioteca::e() const { return *biblioteca_ui::estadoDaBiblioteca(pagina); }

bool ComBiblioteca::carregou() {
  const bool ok = esperarAte([this] { return !e().carregando; });
  esvaziar();
  return ok;
}

GtkWidget* ComBiblioteca::w(const std::string& nome) const { return achar(pagina, nome); }

std::string ComBiblioteca::texto(const std::string& nome) const {
  GtkWidget* x = w(nome);
  return x ? textoDe(x) : "<" + nome + " not found>";
}

std::vector<std::string> ComBiblioteca::nomes() const {
  std::vector<std::string> r;
  for (const auto& i : e().itens) r.push_back(i.nome);
  return r;
}

bool ComBiblioteca::responder(const std::string& dialogo, const std::string& botao) {
  GtkWidget* d = nullptr;
  if (!esperarAte([&] { return (d = janelaChamada(dialogo)) != nullptr && gtk_widget_get_visible(d); })) return false;
  GtkWidget* b = achar(d, botao);
  if (!b) return false;
  gtk_button_clicked(GTK_BUTTON(b));
  esvaziar();
  return true;
}

bool ComBiblioteca::avisou(const std::string& texto) const { return mostraAviso(sobreposicao, texto); }

} // namespace teste
