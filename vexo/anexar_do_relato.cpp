#include "textos/idioma.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/textos.hpp"
#include "vexo/relatar_page.hpp"
#include "ui/menus/escolha_no_sistema.hpp"

namespace zerezi {

base::Tarefa<std::optional<VexoAnexo>> RelatarPage::_anexar(GtkWidget* contexto) {
  // The chooser matches patterns by case: "FOTO.JPG" must show too.
  std::vector<std::string> padroes;
  for (const char* e : {"jpg", "jpeg", "png", "webp", "mp4", "webm", "mov"}) {
    std::string p = "*.";
    for (const char* c = e; *c; ++c) p += std::string("[") + *c + char(*c - 'a' + 'A') + "]";
    padroes.push_back(std::move(p));
  }
  // The assistant's own texts, in the interface language.
  const std::string titulo = VexoTextos(Idioma::atual()).t("anexar");
  auto escolha = largura::escolherNoSistema(contexto, titulo, largura::EscolhaNoSistema::arquivo, "Foto / vídeo",
                                            std::move(padroes));
  auto caminho = co_await std::move(escolha);
  if (!caminho || caminho->empty()) co_return std::nullopt;
  ArquivoDeEntrada arquivo;
  arquivo.caminho = *caminho;
  arquivo.nome = caminho->substr(caminho->find_last_of('/') + 1);
  auto preparo = prepararMidiaDoRelato(std::move(arquivo));
  co_return co_await std::move(preparo);
}

} // namespace zerezi
