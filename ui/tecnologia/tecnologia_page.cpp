#include "ui/tecnologia/tecnologia_page.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {
namespace {

enum class CanalZerezi { obrigatorio, appleOpcional, web };

const char* nomeDoCanal(CanalZerezi c) {
  switch (c) {
  case CanalZerezi::obrigatorio: return "Canal obrigatório";
  case CanalZerezi::appleOpcional: return "Canal Apple opcional";
  case CanalZerezi::web: return "Canal Web";
  }
  return "";
}

struct FichaPlataforma {
  const char* id;
  const char* nome; // never translated
  const char* icone;
  CanalZerezi canal;
  const char* runtime;
  const char* limites;
  std::vector<const char*> tags; // never translated
};

// This build runs on Linux only.
constexpr const char* kPlataformaAtual = "linux";

const std::vector<FichaPlataforma>& fichasPlataforma() {
  static const std::vector<FichaPlataforma> f = {
      {"android", "Android", "phone-symbolic", CanalZerezi::obrigatorio,
       "A interface é compilada antecipadamente para Android, com uma ponte nativa e o SDK do Android para "
       "notificações, atualizações, trabalho em segundo plano e acessibilidade.",
       "Não executa CLI nem terminal de desktop. Pastas, comandos e ferramentas incompatíveis exigem um Ruvo, remote "
       "ou executor pareado.",
       {"interface AOT", "ponte nativa", "Android SDK"}},
      {"windows", "Windows", "computer-symbolic", CanalZerezi::obrigatorio,
       "A interface é compilada antecipadamente para Windows, com um host nativo na API do Windows, PowerShell ou "
       "CMD, e o WebView2 instalado sob demanda para o navegador integrado.",
       "Terminal, Git, SSH e pastas locais dependem das permissões e dos runtimes instalados. Quando faltar "
       "WebView2, o Zerezi deve oferecer a instalação em vez de fingir uma prévia.",
       {"interface AOT", "host Win32", "WebView2"}},
      {"linux", "Linux", "computer-symbolic", CanalZerezi::obrigatorio,
       "A interface é compilada antecipadamente para Linux, com um host nativo de desktop, o shell do sistema e o "
       "cofre de segredos do desktop pela libsecret.",
       "Terminal, Git, SSH, navegador e servidores de linguagem dependem dos pacotes realmente instalados na "
       "distribuição.",
       {"interface AOT", "host GTK", "libsecret"}},
      {"macos", "macOS", "computer-laptop-symbolic", CanalZerezi::appleOpcional,
       "A interface é compilada antecipadamente para macOS, com um host nativo no framework de aplicativos do "
       "sistema e segredos guardados no Keychain.",
       "Recursos locais dependem das permissões do macOS. O canal pode permanecer em uma versão anterior quando não "
       "houver builder Apple disponível.",
       {"interface AOT", "host Cocoa", "Keychain"}},
      {"ios", "iOS", "phone-symbolic", CanalZerezi::appleOpcional,
       "A interface é compilada antecipadamente para iOS, com um host nativo e o SDK do iOS. O aplicativo é "
       "distribuído pela loja de aplicativos da plataforma.",
       "Não executa CLI nem terminal de desktop. O canal pode permanecer em uma versão anterior quando não houver "
       "builder Apple disponível.",
       {"interface AOT", "host nativo", "iOS SDK"}},
      {"web", "Web", "web-browser-symbolic", CanalZerezi::web,
       "Uma interface web feita com uma biblioteca de interface e seu framework de aplicativos roda no navegador e "
       "alcança os serviços do produto por HTTPS e streaming.",
       "O navegador não executa terminal nem acessa pastas locais diretamente. Código e arquivos são controlados por "
       "um Ruvo, remote ou executor pareado.",
       {"biblioteca de UI web", "framework web", "HTTPS"}},
  };
  return f;
}

struct BlocoTecnico {
  const char* icone;
  const char* titulo;
  const char* texto;
  std::vector<std::pair<const char*, bool>> tags; // text, translated
};

const std::vector<BlocoTecnico>& blocosTecnicos() {
  static const std::vector<BlocoTecnico> b = {
      {"drive-harddisk-symbolic", "Dados no aparelho",
       "Conversas, projetos, tarefas e índices locais usam SQLite nos aplicativos instalados. Preferências ficam no "
       "aparelho e segredos compatíveis ficam no cofre protegido do sistema. Escritas críticas usam checkpoint, cópia "
       "de segurança e recuperação para reduzir perda após falha ou desligamento.",
       {{"SQLite", false}, {"cofre do sistema", true}, {"backup local", true}}},
      {"network-server-symbolic", "Conta e nuvem",
       "Sem entrar, o conteúdo permanece neste aparelho. Com uma conta, o Zerezi sincroniza por HTTPS o histórico e "
       "as configurações compatíveis. Projetos locais continuam pertencendo ao computador que possui a pasta; a nuvem "
       "sincroniza a referência e a conversa, não inventa uma cópia da pasta.",
       {{"HTTPS", false}, {"sincronização opcional", true}, {"local primeiro", true}}},
      {"applications-science-symbolic", "Modelos e ferramentas",
       "As mensagens podem usar o provedor Zerezi ou um provedor escolhido por você. O aplicativo coordena streaming, "
       "ferramentas, MCP, arquivos e permissões; o processamento da IA acontece no motor selecionado. O Zerezi não "
       "afirma que um modelo é local quando ele está na nuvem.",
       {{"provedores", true}, {"MCP", false}, {"streaming", false}}},
      {"alarm-symbolic", "Missões longas e recuperação",
       "No modo Código, cada conversa mantém fila, executor e checkpoint próprios. Comandos demorados continuam como "
       "tarefas recuperáveis e uma retomada parte do último estado confirmado para não repetir alterações.",
       {{"checkpoint durável", true}, {"processos filhos", true}, {"retomada segura", true}}},
      {"utilities-terminal-symbolic", "CLI, IDE e servidores de linguagem",
       "No Windows, Linux e macOS, o Zerezi inclui um CLI headless com contrato JSON Lines versionado para CI e "
       "extensões de editor. Diagnósticos, símbolos, referências e prévia de renomeação usam apenas servidores de "
       "linguagem realmente instalados. Android e Web não executam esse CLI; o Web controla um Ruvo ou remote pareado.",
       {{"LSP quando instalado", true}, {"CLI headless", true}, {"zerezi.ide.v1", false}}},
      {"security-high-symbolic", "Evidências de confiabilidade",
       "Relatos e capturas enviados ao suporte são evidência de campo. Se você ativar o compartilhamento em Segurança "
       "e diagnóstico, o Zerezi envia apenas dados operacionais permitidos. A opção nasce desligada e nunca envia "
       "prompt, código, arquivo, caminho, saída de ferramenta, e-mail nem identificador da conversa.",
       {{"consentimento", true}, {"dados mínimos", true}, {"sem conteúdo", true}}},
      {"software-update-available-symbolic", "Transparência da versão",
       "A versão mostrada no topo identifica o pacote instalado. Android, Windows e Linux são publicados pelo gate "
       "obrigatório; macOS e iOS mantêm a última versão validada quando não há builder Apple disponível.",
       {{"versão instalada", true}, {"sem falsa promessa", true}, {"rollback preservado", true}}},
  };
  return b;
}

GtkWidget* etiquetaTecnica(const std::string& texto, bool destaque, bool alerta) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, ("tag-" + texto).c_str());
  GtkStyleContext* e = gtk_widget_get_style_context(l);
  gtk_style_context_add_class(e, "etiqueta");
  if (alerta) gtk_style_context_add_class(e, "etiqueta-alerta");
  else if (destaque) gtk_style_context_add_class(e, "etiqueta-destaque");
  return l;
}

GtkWidget* linhaDeEtiquetas(const FichaPlataforma& f, bool atual) {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 8);
  if (atual) gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(t("Este aparelho"), true, false));
  gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(t(nomeDoCanal(f.canal)), false, false));
  if (std::string(f.id) == "macos") gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(t("Pode estar atrasado"), false, true));
  if (std::string(f.id) == "ios") gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(t("Planejado"), false, true));
  for (const char* tag : f.tags) gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(tag, false, false));
  return fluxo;
}

GtkWidget* negrito(const std::string& texto) {
  GtkWidget* l = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

GtkWidget* cartaoTecnico(const char* nome, GtkWidget* conteudo, bool destaque) {
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(moldura), destaque ? "cartao-destaque" : "cartao");
  g_object_set(conteudo, "margin", 14, nullptr);
  gtk_container_add(GTK_CONTAINER(moldura), conteudo);
  return moldura;
}

GtkWidget* linhaDaPlataforma(const FichaPlataforma& f) {
  const bool atual = std::string(f.id) == kPlataformaAtual;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name(f.icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), negrito(f.nome), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDeEtiquetas(f, atual), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     conta_extra::rotulo("plataforma-runtime", std::string(t("Runtime")) + ": " + t(f.runtime)), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     conta_extra::rotulo("plataforma-limites", std::string(t("Limites reais")) + ": " + t(f.limites),
                                         true),
                     FALSE, FALSE, 0);
  return cartaoTecnico((std::string("plataforma-") + f.id).c_str(), coluna, atual);
}

// Margins follow the window, not the page: set after the allocation that
// told the width, and only when they change.
void tecnologiaAlocada(GtkWidget* raiz, GdkRectangle*, gpointer coluna) {
  GtkWidget* janela = gtk_widget_get_toplevel(raiz);
  if (!gtk_widget_is_toplevel(janela)) return;
  const int margem = margemDaTecnologia(gtk_widget_get_allocated_width(janela));
  if (gtk_widget_get_margin_start(GTK_WIDGET(coluna)) == margem) return;
  g_object_set_data(G_OBJECT(coluna), "zerezi-margem", GINT_TO_POINTER(margem));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* c = static_cast<GtkWidget*>(d);
        const int m = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "zerezi-margem"));
        gtk_widget_set_margin_start(c, m);
        gtk_widget_set_margin_end(c, m);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(coluna), g_object_unref);
}

} // namespace

int margemDaTecnologia(int larguraDaJanela) { return larguraDaJanela >= 900 ? 28 : 18; }

GtkWidget* TecnologiaPage(AppState&, bool embutida) {
  const FichaPlataforma* atual = &fichasPlataforma().front();
  for (const auto& f : fichasPlataforma())
    if (std::string(f.id) == kPlataformaAtual) atual = &f;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_name(coluna, "tecnologia-coluna");
  gtk_widget_set_margin_start(coluna, margemDaTecnologia(0));
  gtk_widget_set_margin_end(coluna, margemDaTecnologia(0));
  GtkWidget* cabeca = negrito(std::string(t("Zerezi para")) + " " + atual->nome);
  gtk_widget_set_name(cabeca, "tecnologia-plataforma");
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     conta_extra::rotulo("tecnologia-versao",
                                         std::string(t("Versão")) + " " + registry::versaoDoApp() + " · " +
                                             t("runtime, integrações e limites reais desta instalação") + ".",
                                         true),
                     FALSE, FALSE, 0);

  GtkWidget* resumo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name(atual->icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), negrito(t("Executando neste aparelho")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), etiquetaTecnica(t("Atual"), true, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(resumo), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(resumo), conta_extra::rotulo("runtime-atual-texto", t(atual->runtime)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(resumo),
                     conta_extra::rotulo("runtime-atual-limites",
                                         std::string(t("Limites reais")) + ": " + t(atual->limites), true),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(resumo), linhaDeEtiquetas(*atual, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoTecnico("runtime-atual", resumo, true), FALSE, FALSE, 0);

  GtkWidget* apple = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(apple), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(apple),
                     conta_extra::rotulo("aviso-atraso-apple-texto",
                                         t("macOS e iOS são canais opcionais e podem ficar em uma versão anterior sem "
                                           "builder Apple. Isso não bloqueia Android, Windows e Linux.")),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cartaoTecnico("aviso-atraso-apple", apple, false), FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), negrito(t("Plataformas e disponibilidade")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     conta_extra::rotulo("tecnologia-plataformas-texto",
                                         t("A mesma conta pode acompanhar o trabalho em vários aparelhos, mas cada "
                                           "plataforma conserva seus próprios limites."),
                                         true),
                     FALSE, FALSE, 0);
  for (const auto& f : fichasPlataforma()) gtk_box_pack_start(GTK_BOX(coluna), linhaDaPlataforma(f), FALSE, FALSE, 0);

  int i = 0;
  for (const auto& b : blocosTecnicos()) {
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(cab), gtk_image_new_from_icon_name(b.icone, GTK_ICON_SIZE_LARGE_TOOLBAR), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(cab), negrito(t(b.titulo)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), cab, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), conta_extra::rotulo("bloco-texto", t(b.texto), true), FALSE, FALSE, 0);
    GtkWidget* fluxo = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
    for (const auto& [tag, traduzida] : b.tags)
      gtk_container_add(GTK_CONTAINER(fluxo), etiquetaTecnica(traduzida ? t(tag) : tag, false, false));
    gtk_box_pack_start(GTK_BOX(bloco), fluxo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), cartaoTecnico(("bloco-" + std::to_string(i++)).c_str(), bloco, false), FALSE,
                       FALSE, 0);
  }
  GtkWidget* raiz = conta_extra::pagina("tecnologia_page", conta_extra::cabecalho(t("Como o Zerezi funciona"), embutida),
                                        Miolo(coluna, 880));
  g_signal_connect(raiz, "size-allocate", G_CALLBACK(tecnologiaAlocada), coluna);
  gtk_widget_show_all(raiz);
  return raiz;
}

void instalarPaginaDeTecnologia() {
  PaginasDosAjustes::registrar("tecnologia", [](AppState& estado, bool embutida) { return TecnologiaPage(estado, embutida); });
}

} // namespace zerezi
