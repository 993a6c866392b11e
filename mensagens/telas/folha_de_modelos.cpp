#include "mensagens/telas/folha_de_modelos.hpp"

#include <gtk/gtk.h>

#include <cctype>

#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

namespace folha_de_modelos_detalhe {

std::string aparado(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

} // namespace folha_de_modelos_detalhe

std::string previaDoModelo(std::string_view texto, const std::vector<std::string>& valores) {
  using namespace folha_de_modelos_detalhe;
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto.compare(i, 2, "{{") == 0) {
      std::size_t j = i + 2;
      while (j < texto.size() && std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
      const std::size_t ini = j;
      while (j < texto.size() && std::isdigit(static_cast<unsigned char>(texto[j]))) ++j;
      const std::size_t fimNum = j;
      while (j < texto.size() && std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
      if (fimNum > ini && fimNum - ini <= 6 && texto.compare(j, 2, "}}") == 0) {
        const std::string num(texto.substr(ini, fimNum - ini));
        const std::size_t n = std::stoul(num);
        if (n >= 1 && n <= valores.size()) {
          const std::string v = aparado(valores[n - 1]);
          r += v.empty() ? "{{" + std::to_string(n) + "}}" : v;
          i = j + 2;
          continue;
        }
      }
    }
    r += texto[i];
    ++i;
  }
  return r;
}

GtkWidget* FolhaDeModelos(std::shared_ptr<ContextoConversaMensagens> contexto,
                          std::function<void(std::optional<EnvioDaConversa>)> fechar) {
  (void)contexto;
  (void)fechar;
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "mensagens-folha-modelos");
  return raiz;
}

void escolherModelo(std::shared_ptr<ContextoConversaMensagens> contexto) { (void)contexto; }

} // namespace zerezi
