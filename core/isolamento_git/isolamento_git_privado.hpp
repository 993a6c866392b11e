#pragma once
// Helpers the area kinds share.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/projetos/projetos.hpp"

namespace zerezi::isolamento {

std::string absolutoNormalizado(const std::string& caminho);
std::string sha256Hex(std::string_view dados);
std::string lerInteiro(const std::filesystem::path& p);
std::string minusculasComBarras(std::string s);
bool projetoLocal(const Projeto& p);
bool pastaExiste(const std::string& caminho);
// Whether `caminho` lies strictly inside `raiz` (both normalised).
bool dentroDe(const std::string& raiz, const std::string& caminho);
// `dados` written next to `destino` and renamed over it.
void escreverPorTroca(const std::filesystem::path& destino, std::string_view dados);
void copiarPorTroca(const std::filesystem::path& origem, const std::filesystem::path& destino, const std::string& sufixo);

} // namespace zerezi::isolamento
