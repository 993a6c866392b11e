#include "ui/mensagem/cartoes/icone_de_atividade.hpp"

#include <gtk/gtk.h>

#include <string_view>

#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

const char* nomeDoIconeDaFerramenta(const std::string& ferramenta) {
  static const std::pair<std::string_view, const char*> kIcones[] = {
      {"ler_arquivo", "document-open-symbolic"},       {"escrever_arquivo", "document-new-symbolic"},
      {"editar_arquivo", "document-edit-symbolic"},    {"aplicar_patch", "document-edit-symbolic"},
      {"remover_arquivo", "edit-delete-symbolic"},     {"listar_pasta", "folder-symbolic"},
      {"encontrar_arquivos", "edit-find-symbolic"},    {"buscar_arquivos", "edit-find-symbolic"},
      {"buscar_na_web", "web-browser-symbolic"},       {"pesquisar_web", "web-browser-symbolic"},
      {"executar_comando", "utilities-terminal-symbolic"}, {"terminal", "utilities-terminal-symbolic"},
  };
  for (const auto& [nome, icone] : kIcones)
    if (ferramenta == nome) return icone;
  if (ferramenta.find("web") != std::string::npos) return "web-browser-symbolic";
  if (ferramenta.find("imagem") != std::string::npos) return "image-x-generic-symbolic";
  return "applications-system-symbolic";
}

GtkWidget* IconeDeAtividade(const EntradasDoIcone& e) {
  if (e.emCurso) {
    GtkWidget* s = gtk_spinner_new();
    gtk_widget_set_name(s, "icone-em-curso");
    gtk_widget_set_size_request(s, e.tamanho - 4, e.tamanho - 4);
    gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(s));
    return s;
  }
  GtkWidget* i = gtk_image_new_from_icon_name(e.erro ? "dialog-error-symbolic" : nomeDoIconeDaFerramenta(e.ferramenta),
                                              GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), e.tamanho - 4);
  gtk_widget_set_size_request(i, e.tamanho, e.tamanho);
  gtk_widget_set_name(i, "icone-de-atividade");
  adicionarClasse(i, e.erro ? "icone-com-erro" : "icone-de-atividade");
  if (!e.ferramenta.empty()) g_object_set_data_full(G_OBJECT(i), "ferramenta", g_strdup(e.ferramenta.c_str()), g_free);
  return i;
}

} // namespace zerezi
