#include "tests/equipe/ajustes_uso/apoio.hpp"

#include <chrono>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace teste_ajustes_uso {

namespace apoio_ajustes_uso_detalhe {
const std::map<std::string, std::string> kChaves = {{"u1", "chave-ana"}, {"u2", "chave-bia"}, {"u3", "chave-caio"}};
} // namespace apoio_ajustes_uso_detalhe

void AbaNaTela::SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

void AbaNaTela::SetUp() {
  zerezi::Idioma::aplicar("pt");
  equipes = std::make_unique<fakes::EquipesNaConta>(servico);
  equipes->conta("chave-ana", "u1", "Ana", "ana@x.com");
  equipes->conta("chave-bia", "u2", "Bia", "bia@x.com");
  equipes->conta("chave-caio", "u3", "Caio", "caio@x.com");
  loja = equipes->criarEquipe("u1", "Loja Centro", {{"descricao", "Vendas"}});
  equipes->membro(loja, "u2", "admin");
  equipes->membro(loja, "u3", "membro");
  endereco = servico.endereco();
  zerezi::ContextoDaContaApi::definirLeitor([this] { return zerezi::ContaEmUso{endereco, userId, "conta-zerezi"}; });
  zerezi::EquipeApi::usarChave(
      [this](std::string) -> base::Tarefa<std::string> { co_return apoio_ajustes_uso_detalhe::kChaves.at(userId); });
  zerezi::EquipeApi::esquecer();

  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
  pilha = std::make_unique<zerezi::PilhaDePaginas>();
  gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
  zerezi::Navegador::definirRaiz(pilha.get());
  pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  pilha->empilhar(pagina);
  gtk_widget_show_all(janela);
  teste::girar(std::chrono::milliseconds(20));
} // namespace apoio_ajustes_uso_detalhe

void AbaNaTela::TearDown() {
  for (const char* nome : {"equipe-renomear", "equipe-descrever", "equipe-teto", "equipe-apagar-dialogo",
                           "equipe-passe-a-posse", "equipe-confirmacao"})
    while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
  teste::girar(std::chrono::milliseconds(30));
  zerezi::Navegador::definirRaiz(nullptr);
  gtk_widget_destroy(janela);
  pilha.reset();
  teste::esvaziar();
  zerezi::EquipeApi::esquecer();
  zerezi::EquipeApi::usarChave({});
  zerezi::ContextoDaContaApi::definirLeitor({});
} // namespace apoio_ajustes_uso_detalhe

void AbaNaTela::entrarComo(const std::string& id) {
  userId = id;
  zerezi::EquipeApi::esquecer();
} // namespace apoio_ajustes_uso_detalhe

GtkWidget* AbaNaTela::mostrar(GtkWidget* (*fabrica)(const zerezi::ResumoEquipe&), const char* corpo) {
  zerezi::ResumoEquipe r;
  r.id = loja;
  r.nome = "Loja Centro";
  aba = fabrica(r);
  gtk_box_pack_start(GTK_BOX(pagina), aba, TRUE, TRUE, 0);
  gtk_widget_show_all(aba);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::achar(aba, corpo) != nullptr; }, std::chrono::seconds(30)))
      << corpo;
  teste::girar(std::chrono::milliseconds(20));
  return aba;
} // namespace apoio_ajustes_uso_detalhe

GtkWidget* AbaNaTela::w(const std::string& nome) const {
  GtkWidget* r = aba ? teste::achar(aba, nome) : nullptr;
  EXPECT_NE(r, nullptr) << nome;
  return r;
} // namespace apoio_ajustes_uso_detalhe

bool AbaNaTela::tem(const std::string& nome) const { return aba && teste::achar(aba, nome) != nullptr; }

void AbaNaTela::clicar(const std::string& nome) const { clicarEm(aba, nome); }

GtkWidget* AbaNaTela::dialogo(const std::string& nome) {
  GtkWidget* d = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); })) << nome;
  return d;
} // namespace apoio_ajustes_uso_detalhe

void AbaNaTela::clicarEm(GtkWidget* raiz, const std::string& nome) {
  GtkWidget* b = raiz ? teste::achar(raiz, nome) : nullptr;
  ASSERT_NE(b, nullptr) << nome;
  ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
  gtk_button_clicked(GTK_BUTTON(b));
} // namespace apoio_ajustes_uso_detalhe

std::vector<fakes::PedidoAoServico> AbaNaTela::pedidos(const std::string& metodo, const std::string& caminho) const {
  std::vector<fakes::PedidoAoServico> r;
  for (const auto& p : servico.pedidos())
    if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho) r.push_back(p);
  return r;
} // namespace apoio_ajustes_uso_detalhe

bool AbaNaTela::esperarPedidos(const std::string& metodo, const std::string& caminho, std::size_t n) const {
  return teste::esperarAte([&] { return pedidos(metodo, caminho).size() >= n; }, std::chrono::seconds(30));
} // namespace apoio_ajustes_uso_detalhe

void AbaNaTela::rolarAte(GtkWidget* alvo) {
  GtkWidget* rolagem = alvo ? gtk_widget_get_ancestor(alvo, GTK_TYPE_SCROLLED_WINDOW) : nullptr;
  if (!rolagem) return;
  GtkWidget* dentro = gtk_bin_get_child(GTK_BIN(rolagem));
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(alvo, dentro, 0, 0, &x, &y)) return;
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  gtk_adjustment_set_value(v, y - 40 + gtk_adjustment_get_value(v));
  teste::girar(std::chrono::milliseconds(60));
}

void AbaNaTela::deixarCorrer() { teste::girar(std::chrono::milliseconds(150)); }

} // namespace teste_ajustes_uso
