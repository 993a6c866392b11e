#include "core/permissoes/modo_plano.hpp"

namespace zerezi {
namespace {
const base::ChaveDeZona<bool> kChaveDoModoPlano;
} // namespace

bool ModoPlano::permite(const std::string& ferramenta, bool ativo) {
  if (!ativo) return true;
  return ferramenta == "ler_arquivo" || ferramenta == "listar_pasta" || ferramenta == "encontrar_arquivos" ||
         ferramenta == "buscar_arquivos";
}

bool ModoPlano::ativo() {
  const bool* v = kChaveDoModoPlano.ler();
  return v && *v;
}

std::shared_ptr<const base::Zona> ModoPlano::zonaCom(bool ativo) { return kChaveDoModoPlano.com(ativo); }

} // namespace zerezi
