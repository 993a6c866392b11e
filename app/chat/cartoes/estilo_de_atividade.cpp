#include "app/chat/cartoes/estilo_de_atividade.hpp"

#include <algorithm>
#include <cmath>

namespace zerezi::cartoes {

EstiloDeAtividade estiloDaFerramenta(std::string_view f) {
  auto eh = [&](std::initializer_list<std::string_view> nomes) {
    return std::find(nomes.begin(), nomes.end(), f) != nomes.end();
  };
  auto contem = [&](std::initializer_list<std::string_view> partes) {
    return std::any_of(partes.begin(), partes.end(), [&](std::string_view p) { return f.find(p) != f.npos; });
  };
  if (f.rfind("mcp", 0) == 0) return {"hub", 0xFF0F8A83};
  if (eh({"ler_arquivo"})) return {"description", 0xFF5872A8};
  if (eh({"escrever_arquivo", "editar_arquivo", "aplicar_patch"})) return {"edit-note", 0xFF328465};
  if (eh({"criar_planilha", "editar_planilha"})) return {"table-chart", 0xFF328465};
  if (eh({"criar_documento", "editar_documento"})) return {"article", 0xFF5872A8};
  if (eh({"criar_apresentacao", "editar_apresentacao"})) return {"slideshow", 0xFFB87534};
  if (eh({"listar_pasta"})) return {"folder", 0xFFB87534};
  if (eh({"remover_arquivo"})) return {"delete", 0xFFB87534};
  if (eh({"validar_projeto", "plano_de_trabalho"})) return {"fact-check", 0xFF328465};
  if (eh({"abrir_no_aparelho"})) return {"open-in-new", 0xFF5872A8};
  if (contem({"comando", "terminal"})) return {"terminal", 0xFF5872A8};
  if (contem({"imagem", "aparelho"})) return {"image", 0xFFB87534};
  if (contem({"pesquis", "busca", "navega", "pagina"})) return {"travel-explore", 0xFF16858B};
  return {"auto-awesome", 0xFF7A68A6};
}

std::uint32_t corDaAtividade(std::uint32_t cor, TomDaAtividade tom, std::uint32_t corDeErro) {
  if (tom.falhou) return corDeErro;
  if (!tom.escuro) return cor;
  auto canal = [&](int deslocamento) {
    const double c = (cor >> deslocamento) & 0xFF;
    return static_cast<std::uint32_t>(std::lround(c + (255.0 - c) * 0.3)) << deslocamento;
  };
  return (cor & 0xFF000000u) | canal(16) | canal(8) | canal(0);
}

} // namespace zerezi::cartoes
