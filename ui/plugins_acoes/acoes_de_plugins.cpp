#include "ui/plugins_acoes/acoes_de_plugins.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "core/plugins/disponiveis/disponiveis_para_plugins.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/menus/escolha_no_sistema.hpp"

namespace zerezi {

namespace {

// Only while the screen that asked is still shown.
void avisar(GtkWidget* contexto, const std::string& texto) {
  if (contexto && gtk_widget_get_mapped(contexto)) avisarNoTopo(contexto, AvisoNoTopo{.texto = texto});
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
  auto perguntar = ficha(contexto, m, true);
  if (!co_await std::move(perguntar)) co_return false;
  try {
    auto instalar =
        CatalogoPluginsZerezi::instance().instalar(m, componentesDisponiveisParaPlugins(), permissoesConhecidasParaPlugins());
    co_await std::move(instalar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    avisar(contexto, e.what());
    co_return false;
  }
  avisar(contexto, std::string(t("Instalado (desligado)")) + ": " + m.nome);
  co_return true;
}

base::Tarefa<void> AcoesDePlugins::instalarDeArquivo(GtkWidget* contexto) {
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
    avisar(contexto, e.what());
    co_return;
  }
  auto instalar = AcoesDePlugins::instalar(contexto, *manifesto);
  co_await std::move(instalar);
}

void instalarAcoesDePlugins() {
  instalarPluginDeArquivo = [](AppState&, GtkWidget* pagina) -> base::Tarefa<void> {
    co_await AcoesDePlugins::instalarDeArquivo(pagina);
  };
}

} // namespace zerezi
