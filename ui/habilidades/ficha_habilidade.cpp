// The sheet of one skill: its state, what it does, what it may do and why
// it is not available, with the switch when the skill has one.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <map>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/habilidades/aba_habilidades.hpp"
#include "ui/habilidades/estado_habilidades.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::string detalheDaHabilidade(const std::string& id) {
  static const std::map<std::string, std::string> kDetalhes = {
      {"internet", "A IA procura na internet antes de responder quando a pergunta é sobre algo recente. O que ela "
                   "procura sai daqui como texto de busca; o resultado entra na resposta."},
      {"visao", "A IA enxerga as imagens que você anexa. A foto vai para o provedor do modelo escolhido para ser lida."},
      {"memoria", "A IA anota o que vale lembrar de você entre conversas e usa nas próximas. Você vê e apaga tudo em "
                  "Perfil → Memória."},
      {"audio", "Transcreve o que você fala pelo microfone. O áudio vai para o nosso servidor, vira texto e é apagado "
                "na hora — nada de áudio fica guardado."},
      {"google_agenda", "A IA lê, cria, edita e exclui eventos e reuniões. Pode gerar Google Meet e convidar pessoas; "
                        "toda alteração pede confirmação."},
      {"google_contatos", "A IA procura, cria, edita e exclui contatos. Excluir é permanente no Google e sempre pede "
                          "confirmação."},
      {"google_gmail", "A IA procura e lê mensagens, trabalha com rascunhos, envia, responde, marca, organiza e move "
                       "para a lixeira. Escritas pedem confirmação."},
      {"google_drive", "A IA procura e lê arquivos, cria pastas e arquivos, renomeia, move, edita e cria ou remove "
                       "link compartilhado. Seus arquivos não passam pelo aparelho: o pedido vai ao nosso servidor, "
                       "que usa a sua autorização e devolve só o resultado."},
      {"google_tarefas", "A IA lista, cria, edita, conclui e exclui tarefas do Google Tasks. Toda mudança pede "
                         "confirmação antes de acontecer."},
      {"email_privado", "Conecta uma conta de domínio próprio ou qualquer provedor tradicional. IMAP lê, procura e "
                        "organiza; SMTP envia. A IA também cria rascunhos e usa o conteúdo para resumir ou analisar. "
                        "A senha fica cifrada."},
      {"database_read", "Conecta PostgreSQL, MySQL ou MariaDB hospedado para a IA listar tabelas, entender colunas e "
                        "executar análises. O servidor aceita apenas uma consulta de leitura por vez, limita "
                        "resultados e abre a transação como somente leitura. Banco local, VPN ou intranet usa MCP no "
                        "computador ou remote."},
      {"microsoft_word", "Trabalha em arquivos .docx reais usando a pasta do projeto e a permissão de arquivos. Não usa "
                         "Microsoft 365: tudo acontece no aparelho, na pasta compartilhada ou no servidor SSH "
                         "escolhido."},
      {"microsoft_excel", "Cria e altera células, valores e fórmulas em arquivos .xlsx reais. O arquivo continua local "
                          "e pode ser aberto no Excel, LibreOffice ou aplicativo de planilhas do celular."},
      {"microsoft_powerpoint", "Cria slides e altera textos em arquivos .pptx reais, preservando as outras partes do "
                               "arquivo. Não exige conta Microsoft nem Microsoft 365."},
      {"github", "Trabalha somente nos repositórios que você escolher ao instalar o GitHub App do Zerezi. Lê código, "
                 "branches, issues, pull requests, Actions e releases. Commit, comentário, merge, execução e "
                 "exclusão sempre pedem confirmação; excluir um repositório inteiro não é oferecido à IA."},
  };
  if (auto it = kDetalhes.find(id); it != kDetalhes.end()) return it->second;
  return "Ligada, esta habilidade fica disponível para a IA usar quando o pedido precisar dela.";
}

namespace ficha_da_habilidade {

// Two sentences translated one by one.
std::string detalheTraduzido(const std::string& id) {
  if (id == "whatsapp")
    return std::string(t("As conversas do SEU WhatsApp Business chegam na caixa Mensagens e a IA ajuda a ler, "
                         "resumir e responder (enviar sempre com o seu sim).")) +
           " " + t("As conversas ficam no seu aparelho: o Zerezi só repassa, cifrado. Nunca usa o número da Tamsel.");
  if (id == "meta_paginas")
    return std::string(t("As mensagens da SUA Página do Facebook (Messenger) e do Instagram profissional ligado a ela "
                         "chegam na caixa Mensagens, e a IA ajuda a ler, resumir e responder.")) +
           " " + t("As conversas ficam no seu aparelho: o Zerezi só repassa, cifrado. Nunca usa as Páginas da Tamsel.");
  return t(detalheDaHabilidade(id).c_str());
}

GtkWidget* rotulo(const std::string& texto, const char* nome) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
  return r;
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".ficha-estado { border-radius: 8px; padding: 6px 10px; }"
      ".ficha-estado-ativo { color: #15803D; background-color: alpha(#15803D, 0.10); }"
      ".ficha-estado-desligado { background-color: alpha(@theme_fg_color, 0.06); }"
      ".ficha-motivo { border-radius: 8px; padding: 8px 10px; color: @error_color;"
      " background-color: alpha(@error_color, 0.10); }"
      ".ficha-capacidade { border-radius: 999px; padding: 1px 8px; font-size: 11px;"
      " background-color: alpha(@theme_fg_color, 0.08); }"
      ".ficha-icone { color: #2563EB; }");
}

} // namespace ficha_da_habilidade

base::Tarefa<void> EstadoHabilidades::fichaDaHabilidade(ValorJson x) {
  using namespace ficha_da_habilidade;
  if (!montada()) co_return;
  instalarEstilos();
  const std::string id = textoDaHabilidade(x, "id");
  const std::string nome = textoDaHabilidade(x, "nome");
  const bool ligada = flagDaHabilidade(x, "ligada");
  // Decided as the sheet opens: a switch that ends meanwhile does not enable it.
  const bool podeAlternar = !alternando;

  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "habilidade-ficha");
  gtk_window_set_title(GTK_WINDOW(d), nome.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 460, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  gtk_box_set_spacing(GTK_BOX(area), 10);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone(id), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(imagem), "ficha-icone");
  gtk_box_pack_start(GTK_BOX(cabeca), imagem, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b><big>%s</big></b>", nome.c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_widget_set_name(titulo, "ficha-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  atk_object_set_role(gtk_widget_get_accessible(titulo), ATK_ROLE_HEADING);
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);

  const bool conectado = flagDaHabilidade(x, "conectado");
  const char* estado = conectado ? "Conectado" : ligada ? "Ativa" : "Desligada";
  GtkWidget* caixaEstado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(caixaEstado, "ficha-estado");
  gtk_widget_set_halign(caixaEstado, GTK_ALIGN_START);
  GtkStyleContext* st = gtk_widget_get_style_context(caixaEstado);
  gtk_style_context_add_class(st, "ficha-estado");
  gtk_style_context_add_class(st, conectado || ligada ? "ficha-estado-ativo" : "ficha-estado-desligado");
  gtk_box_pack_start(GTK_BOX(caixaEstado),
                     gtk_image_new_from_icon_name(conectado || ligada ? "emblem-ok-symbolic"
                                                                      : "media-playback-pause-symbolic",
                                                  GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* textoEstado = gtk_label_new(t(estado));
  gtk_widget_set_name(textoEstado, "ficha-estado-texto");
  gtk_box_pack_start(GTK_BOX(caixaEstado), textoEstado, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), caixaEstado, FALSE, FALSE, 0);

  const std::string descricao = textoDaHabilidade(x, "descricao");
  if (!descricao.empty()) gtk_box_pack_start(GTK_BOX(area), rotulo(descricao, "ficha-descricao"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* detalhe = rotulo(detalheTraduzido(id), "ficha-detalhe");
  gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "dim-label");
  gtk_box_pack_start(GTK_BOX(area), detalhe, FALSE, FALSE, 0);

  // Any value other than a list reads as no capabilities.
  const auto& j = x.json();
  if (j.is_object() && j.contains("capacidades") && j["capacidades"].is_array() && !j["capacidades"].empty()) {
    gtk_box_pack_start(GTK_BOX(area), rotulo(t("Permissões"), "ficha-permissoes"), FALSE, FALSE, 0);
    GtkWidget* chips = gtk_flow_box_new();
    gtk_widget_set_name(chips, "ficha-capacidades");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(chips), 8);
    for (const auto& c : j["capacidades"]) {
      GtkWidget* chip = gtk_label_new(rotuloCapacidade(c.is_string() ? c.get<std::string>() : c.dump()).c_str());
      gtk_widget_set_name(chip, "ficha-capacidade");
      gtk_style_context_add_class(gtk_widget_get_style_context(chip), "ficha-capacidade");
      gtk_container_add(GTK_CONTAINER(chips), chip);
      gtk_widget_set_can_focus(gtk_widget_get_parent(chip), FALSE);
    }
    gtk_box_pack_start(GTK_BOX(area), chips, FALSE, FALSE, 0);
  }
  const std::string motivo = textoDaHabilidade(x, "motivo");
  if (!motivo.empty()) {
    GtkWidget* caixa = rotulo(t(motivo.c_str()), "ficha-motivo");
    gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "ficha-motivo");
    gtk_box_pack_start(GTK_BOX(area), caixa, FALSE, FALSE, 0);
  }

  constexpr int kAlternar = 1;
  if (flagDaHabilidade(x, "disponivel") && textoDaHabilidade(x, "tipo") != "integrada" &&
      categoriaDaHabilidade(x) == "habilidade") {
    GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), t(ligada ? "Desligar" : "Ligar"), kAlternar);
    gtk_widget_set_name(b, ("ficha-alternar-" + id).c_str());
    gtk_widget_set_sensitive(b, podeAlternar);
  }
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "ficha-fechar");
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(fechar);

  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (resposta == kAlternar && montada())
    escopo.disparar(alternar(x, !ligada), "alternar habilidade");
}

} // namespace zerezi
