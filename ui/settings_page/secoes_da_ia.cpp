// The sections "Provedores", "Conversa" and "Código e recuperação".
#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <string>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/provedores/linha_atualizar_provedores.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct Chave {
  const char* nome;
  const char* titulo;
  const char* subtitulo;
  const char* icone;
  bool (Store::*ler)() const;
  base::Tarefa<void> (Store::*gravar)(bool);
  bool notifica;
};

void juntarChave(EstadoDosAjustes& e, GtkWidget* c, const Chave& k, const std::string& subtitulo) {
  Store& store = nucleo(e.app).store;
  juntar(c, linhaDeChave(k.nome, t(k.titulo), subtitulo, k.icone, (store.*k.ler)(), [&e, k](bool v) {
           salvarAjuste(e, (nucleo(e.app).store.*k.gravar)(v), k.notifica);
         }));
}

const Chave kConversa[] = {
    {"ajustes-mostrar-raciocinio", "Mostrar raciocínio", "Exibe o bloco de pensamento quando o modelo manda.", nullptr,
     &Store::showReasoning, &Store::setShowReasoning, false},
    {"ajustes-acompanhar-resposta", "Acompanhar a resposta enquanto ela chega",
     "Rola junto com a resposta. Arrastar para cima sempre pausa o acompanhamento.", "go-bottom-symbolic",
     &Store::acompanharResposta, &Store::setAcompanharResposta, true},
    {"ajustes-ferramentas-recolhidas", "Ferramentas começam recolhidas",
     "Cada grupo ocupa uma linha, com o carregamento na ferramenta que está rodando. O que você abrir ou fechar "
     "fica assim.",
     "applications-system-symbolic", &Store::recolherFerramentasConcluidas, &Store::setRecolherFerramentasConcluidas,
     true},
    {"ajustes-enter-envia", "Enter envia a mensagem", nullptr, "mail-send-symbolic", &Store::sendOnEnter,
     &Store::setSendOnEnter, true},
    {"ajustes-titulos-automaticos", "Títulos automáticos",
     "Cria um título curto depois da primeira resposta. Os resumos continuam sendo atualizados separadamente.",
     "starred-symbolic", &Store::titulosAutomaticos, &Store::setTitulosAutomaticos, true},
};

const Chave kFallback = {"ajustes-fallback-coding", "Trocar motor se os créditos acabarem",
                         "Só troca quando o provedor confirmar que o crédito ou a cota acabou. Erros técnicos mantêm "
                         "o modelo escolhido.",
                         "media-playlist-shuffle-symbolic", &Store::fallbackCodingAutomatico,
                         &Store::setFallbackCodingAutomatico, false};

// Read again each time a connection's key could go to the account's vault.
const Chave kChaveNaNuvem = {"ajustes-chave-na-nuvem", "Chave SSH vai para a nuvem sozinha",
                             "Ao conectar num servidor com arquivo de chave, estando na sua conta, a chave fica "
                             "guardada cifrada no cofre da conta — e o celular conecta no mesmo servidor sem pedir "
                             "nada.",
                             "weather-overcast-symbolic", &Store::chaveNaNuvem, &Store::setChaveNaNuvem, false};

// Turning the upload off offers to erase the keys already in the account's
// vault; the switch stays off whatever the answer.
base::Tarefa<void> chaveNaNuvemMudou(EstadoDosAjustes* e, std::weak_ptr<int> vida, bool ligada) {
  AppState& app = e->app;
  auto gravar = nucleo(app).store.setChaveNaNuvem(ligada);
  co_await std::move(gravar);
  if (vida.expired()) co_return;
  e->refazer();
  if (ligada) co_return;
  auto pergunta = acoes::perguntar(e->raiz, "apagar-chaves-do-cofre", t("Apagar as chaves que já subiram?"),
                                   t("Elas ficam guardadas cifradas no cofre da sua conta. Apagando, os outros "
                                     "aparelhos param de conectar sozinhos nesses servidores — e você digita a chave "
                                     "de novo quando precisar. As conexões que o Zerezi segura na nuvem não são "
                                     "tocadas."),
                                   {{t("Deixar como está"), "nao"}, {t("Apagar do servidor"), "sim", true}},
                                   acoes::ComCancelar::nao);
  const auto resposta = co_await std::move(pergunta);
  if (resposta != "sim" || vida.expired()) co_return;
  std::string aviso;
  try {
    auto apagar = projetosRemotos(app).apagarChavesDoCofre();
    const int n = co_await std::move(apagar);
    aviso = n == 0 ? t("Não havia chave guardada no servidor.")
                   : std::to_string(n) + " " + t("chave(s) apagada(s) do servidor.");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    aviso = t("Não consegui apagar as chaves agora.");
  }
  if (!vida.expired()) avisarNoTopo(AvisoNoTopo{.texto = aviso});
}

// Adding a provider and passing one to another device, in one bordered box.
GtkWidget* caixaDeAdicionarEPassar(EstadoDosAjustes& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "ajustes-adicionar-e-passar");
  estiloLocal(caixa, "border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 14px; padding: 4px;");
  GtkWidget* adicionar = linhaDeNavegacao("ajustes-adicionar-provedor", t("Adicionar provedor"),
                                          t("Zerezi, OpenAI, Claude, Gemini, Groq, Ollama..."), "list-add-symbolic",
                                          [&e] { abrirNovoProvedor(e.app); });
  // The leading icon in the primary colour.
  GtkWidget* linha = gtk_bin_get_child(GTK_BIN(adicionar));
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(linha));
  if (filhos && GTK_IS_IMAGE(filhos->data)) estiloLocal(GTK_WIDGET(filhos->data), std::string("color: ") + kCorPrimaria + ";");
  g_list_free(filhos);
  juntar(caixa, adicionar);
  if (PaginasDosAjustes::tem("pareamento")) {
    GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_set_margin_start(divisor, 48);
    juntar(caixa, divisor);
    juntar(caixa, linhaDeNavegacao("ajustes-passar-provedor", t("Passar provedor para outro aparelho"),
                                   t("QR code ou código de 30 segundos"), "phone-symbolic", [&e] {
                                     if (GtkWidget* p = e.construirPagina("pareamento")) e.abrir(p, std::nullopt);
                                   }));
  }
  return caixa;
}

} // namespace

void secoesDaIa(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  fora.push_back({"Provedores", [&e](GtkWidget* c) {
                    juntar(c, linhaAtualizarProvedores());
                    juntar(c, SecaoDosProvedores(e.app));
                    juntar(c, caixaDeAdicionarEPassar(e));
                    if (PaginasDosAjustes::tem("ia-do-meu-pc"))
                      juntar(c, linhaDeNavegacao("ajustes-ia-do-meu-pc", t("IA do meu PC"),
                                                 t("Usar a IA do seu computador neste aparelho."), "computer-symbolic",
                                                 [&e] {
                                                   if (GtkWidget* p = e.construirPagina("ia-do-meu-pc"))
                                                     e.abrir(p, std::nullopt);
                                                 }));
                    juntar(c, divisorDaSecao());
                  }});
  fora.push_back({"Conversa", [&e](GtkWidget* c) {
                    if (PaginasDosAjustes::tem("personalidade")) {
                      const auto tom = tomPersonalidadeDe(nucleo(e.app).store.personalidade());
                      juntar(c, linhaDeNavegacao("ajustes-personalidade",
                                                 t("Personalidade") + std::string(": ") + rotuloDaPersonalidade(tom),
                                                 descricaoDaPersonalidade(tom), "face-smile-symbolic", [&e] {
                                                   if (GtkWidget* p = e.construirPagina("personalidade"))
                                                     e.abrir(p, std::nullopt);
                                                 }));
                    }
                    for (const auto& k : kConversa) {
                      std::string sub;
                      if (k.subtitulo) sub = t(k.subtitulo);
                      else
                        sub = nucleo(e.app).store.sendOnEnter() ? t("Shift + Enter cria uma nova linha.")
                                                        : t("Ctrl + Enter envia; Enter cria uma nova linha.");
                      juntarChave(e, c, k, sub);
                    }
                    juntar(c, divisorDaSecao());
                  }});
  fora.push_back({"Código e recuperação", [&e](GtkWidget* c) {
                    juntarChave(e, c, kFallback, t(kFallback.subtitulo));
                    if (PaginasDosAjustes::tem("worktrees"))
                      juntar(c, linhaDeNavegacao("ajustes-worktrees", "Worktrees",
                                                 t("Gerencie o isolamento das tarefas de Código, a pasta local e a "
                                                   "limpeza segura."),
                                                 "media-playlist-consecutive-symbolic", [&e] {
                                                   if (GtkWidget* p = e.construirPagina("worktrees"))
                                                     e.abrir(p, std::nullopt);
                                                 }));
                    const Chave& k = kChaveNaNuvem;
                    juntar(c, linhaDeChave(k.nome, t(k.titulo), t(k.subtitulo), k.icone, (nucleo(e.app).store.*k.ler)(),
                                           [&e](bool v) {
                                             base::disparar(chaveNaNuvemMudou(&e, e.vida, v), "chave SSH na nuvem");
                                           }));
                    juntar(c, divisorDaSecao());
                  }});
}

} // namespace zerezi
