#include "core/governanca/modo_plano.hpp"

namespace zerezi {

bool ModoPlano::permite(const std::string& ferramenta, bool ativo) {
  if (!ativo) return true;
  return ferramenta == "ler_arquivo" || ferramenta == "listar_pasta" || ferramenta == "encontrar_arquivos" ||
         ferramenta == "buscar_arquivos";
}

} // namespace zerezi
