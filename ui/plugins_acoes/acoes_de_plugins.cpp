#include "ui/plugins_acoes/acoes_de_plugins.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "core/plugins/disponiveis/disponiveis_para_plugins.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

std::string semPrimeiro(std::string texto, std::string_view trecho) {
  if (const auto i = texto.find(trecho); i != std::string::npos) texto.erase(i, trecho.size());
  return texto;
}

std::string hostDe(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return url;
  const char* host = g_uri_get_host(uri);
  std::string r = host && *host ? host : url;
  g_uri_unref(uri);
  return r;
}

std::string textoDaFicha(const ManifestoPluginZerezi& m, bool paraInstalar) {
  std::string r = std::string(t("De")) + ": " + m.autor + " · " + m.versao;
  if (!m.descricao.empty()) r += "\n\n" + m.descricao;
  if (!m.mcpServidores.empty()) {
    r += std::string("\n\n") + t("Vai conectar estes servidores:");
    for (const auto& s : m.mcpServidores) r += "\n• " + s.nome + " — " + hostDe(s.url);
  }
  if (!m.permissoes.empty()) {
    r += std::string("\n\n") + t("Permissões que ele pede:") + "\n";
    for (std::size_t i = 0; i < m.permissoes.size(); ++i) r += (i ? ", " : "") + m.permissoes[i];
  }
  if (paraInstalar) r += std::string("\n\n") + t("Ele entra desligado. Nada roda até você ligar.");
  return r;
}

std::string lerInteiro(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error(t("Não consegui ler o arquivo."));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

AcoesDePlugins::Escolha& AcoesDePlugins::escolherArquivo() {
  static Escolha e = [](GtkWidget* contexto) {
    return largura::escolherNoSistema(contexto, t("Instalar de um arquivo"), largura::EscolhaNoSistema::arquivo,
                                      std::string("JSON"), {"*.json", "*.JSON"});
  };
  return e;
}

base::Tarefa<bool> AcoesDePlugins::ficha(GtkWidget* contexto, ManifestoPluginZerezi m, bool paraInstalar) {
  std::vector<acoes::BotaoDoDialogo> botoes;
  if (paraInstalar) botoes.push_back({.rotulo = t("Instalar"), .resposta = "instalar", .preenchido = true});
  else botoes.push_back({.rotulo = t("Fechar"), .resposta = "fechar", .preenchido = true});
  auto perguntar = acoes::perguntar(contexto, "dialogo-ficha-plugin", m.nome, textoDaFicha(m, paraInstalar),
                                       std::move(botoes),
                                       paraInstalar ? acoes::ComCancelar::sim : acoes::ComCancelar::nao);
  const auto r = co_await std::move(perguntar);
  co_return paraInstalar && r == std::optional<std::string>("instalar");
}

base::Tarefa<bool> AcoesDePlugins::instalar(GtkWidget* contexto, ManifestoPluginZerezi m) {
  // The screen may go while the sheet or the catalogue is awaited.
  gtk::WidgetVivo vivo(contexto);
  auto perguntar = ficha(contexto, m, true);
  if (!co_await std::move(perguntar)) co_return false;
  try {
    auto instalar = CatalogoPluginsZerezi::instance().instalar(m, componentes(), permissoes());
    co_await std::move(instalar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    _avisar(vivo.widget(), e.what());
    co_return false;
  }
  base::disparar(contar(), "contar uma instalação da loja");
  _avisar(vivo.widget(), std::string(t("Instalado (desligado)")) + ": " + m.nome);
  co_return true;
}

base::Tarefa<void> AcoesDePlugins::instalarDeArquivo(GtkWidget* contexto) {
  gtk::WidgetVivo vivo(contexto);
  auto escolher = escolherArquivo()(contexto);
  const std::optional<std::string> caminho = co_await std::move(escolher);
  if (!caminho) co_return;
  std::optional<ManifestoPluginZerezi> manifesto;
  try {
    auto ler = base::emTrabalhador([c = *caminho] { return lerInteiro(c); });
    const std::string texto = co_await std::move(ler);
    const auto j = nlohmann::json::parse(texto, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error(t("O arquivo não é um JSON válido."));
    if (!j.is_object()) throw std::runtime_error(t("O manifesto precisa ser um objeto JSON."));
    manifesto = ManifestoPluginZerezi::fromJson(j);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    _avisar(vivo.widget(), e.what());
    co_return;
  }
  if (!vivo.naTela()) co_return;
  auto instalar = AcoesDePlugins::instalar(vivo.widget(), *manifesto);
  co_await std::move(instalar);
}

base::Tarefa<void> AcoesDePlugins::instalarPorLink(GtkWidget* contexto) {
  gtk::WidgetVivo vivo(contexto);
  acoes::PedidoDeTexto pedido;
  pedido.nome = "dialogo-instalar-por-link";
  pedido.titulo = t("Instalar por link");
  pedido.rotulo = t("Endereço HTTPS do manifesto");
  pedido.dica = "https://…/plugin.json";
  pedido.confirmar = t("Continuar");
  auto pedir = acoes::pedirTexto(contexto, std::move(pedido));
  const std::optional<std::string> resposta = co_await std::move(pedir);
  const std::string endereco = resposta ? base::aparar(*resposta) : std::string();
  if (endereco.empty() || !vivo.naTela()) co_return;
  std::optional<ManifestoPluginZerezi> manifesto;
  try {
    auto buscar = LojaPlugins::instance().manifestoDeUrl(endereco);
    manifesto = co_await std::move(buscar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    _avisar(vivo.widget(), e.what());
    co_return;
  }
  // Closed while the manifest was on its way: nothing is installed.
  if (!vivo.naTela()) co_return;
  auto instalar = AcoesDePlugins::instalar(vivo.widget(), *manifesto);
  co_await std::move(instalar);
}

base::Tarefa<void> AcoesDePlugins::remover(GtkWidget* contexto, ManifestoPluginZerezi m) {
  std::vector<acoes::BotaoDoDialogo> botoes = {
      {.rotulo = t("Remover"), .resposta = "remover", .preenchido = true, .perigo = true}};
  auto perguntar = acoes::perguntar(contexto, "dialogo-remover-plugin", std::string(t("Remover")) + " " + m.nome + "?",
                                    t("O plugin sai deste aparelho. Você pode instalar de novo quando quiser."),
                                    std::move(botoes));
  const auto r = co_await std::move(perguntar);
  if (r != std::optional<std::string>("remover")) co_return;
  auto tirar = CatalogoPluginsZerezi::instance().remover(m.id);
  co_await std::move(tirar);
}

base::Tarefa<void> AcoesDePlugins::alternar(GtkWidget* contexto, ManifestoPluginZerezi m, bool habilitado) {
  gtk::WidgetVivo vivo(contexto);
  try {
    auto definir = CatalogoPluginsZerezi::instance().definirHabilitado(m.id, habilitado, componentes(), permissoes());
    co_await std::move(definir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    _avisar(vivo.widget(), e.what());
  }
}

std::vector<std::string> AcoesDePlugins::permissoes() { return permissoesConhecidasParaPlugins(); }

ComponentesDisponiveis AcoesDePlugins::componentes() { return componentesDisponiveisParaPlugins(); }

AppState*& AcoesDePlugins::estadoDaConta() {
  static AppState* estado = nullptr;
  return estado;
}

base::Tarefa<void> AcoesDePlugins::contar() {
  AppState* estado = estadoDaConta();
  if (!estado) co_return;
  try {
    auto& conta = sincronizacaoDaConta(*estado);
    if (!conta.syncProvider()) co_return;
    auto criar = conta.clienteDaConta();
    const std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (!cliente) co_return;
    auto uso = cliente->registrarUsoDeRecurso("loja_instalou");
    co_await std::move(uso);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // A usage count never reaches the person.
  }
}

void AcoesDePlugins::_avisar(GtkWidget* contexto, const std::string& texto) {
  if (!contexto || !gtk_widget_get_mapped(contexto)) return;
  const std::string limpo =
      base::semPrefixoDeExcecao(semPrimeiro(semPrimeiro(texto, "FormatException: "), "Bad state: "));
  avisarNoTopo(contexto, AvisoNoTopo{.texto = limpo});
}

void instalarAcoesDePlugins() {
  instalarPluginDeArquivo = [](AppState& estado, GtkWidget* pagina) -> base::Tarefa<void> {
    AcoesDePlugins::estadoDaConta() = &estado;
    co_await AcoesDePlugins::instalarDeArquivo(pagina);
  };
}

} // namespace zerezi
