#include "ui/conexoes_central/regras_da_central.hpp"

#include <algorithm>
#include <cmath>

namespace zerezi::central_de_lugares {

const char* rotuloDoEstado(EstadoDoLugar estado) {
  switch (estado) {
  case EstadoDoLugar::conectado: return "Conectado";
  case EstadoDoLugar::conectando: return "Conectando…";
  case EstadoDoLugar::desconectado: return "Desconectado";
  case EstadoDoLugar::erro: return "Erro";
  case EstadoDoLugar::desconhecido: return "Não verificado";
  }
  return "Não verificado";
}

const char* rotuloDoTipo(TipoDeLugar tipo) {
  switch (tipo) {
  case TipoDeLugar::projeto: return "Projeto";
  case TipoDeLugar::pasta: return "Pasta";
  case TipoDeLugar::ssh: return "Servidor SSH";
  case TipoDeLugar::compartilhada: return "Compartilhada";
  }
  return "Projeto";
}

const char* rotuloDaAba(AbaDeLugares aba) {
  switch (aba) {
  case AbaDeLugares::projetos: return "Projetos";
  case AbaDeLugares::pastas: return "Pastas";
  case AbaDeLugares::ssh: return "SSH";
  case AbaDeLugares::compartilhadas: return "Compartilhadas";
  case AbaDeLugares::todas: return "Todas";
  }
  return "Todas";
}

const char* nomeDaAba(AbaDeLugares aba) {
  switch (aba) {
  case AbaDeLugares::projetos: return "aba-projetos";
  case AbaDeLugares::pastas: return "aba-pastas";
  case AbaDeLugares::ssh: return "aba-ssh";
  case AbaDeLugares::compartilhadas: return "aba-compartilhadas";
  case AbaDeLugares::todas: return "aba-todas";
  }
  return "aba-todas";
}

const char* nomeDaAcao(AcaoDoLugar acao) {
  switch (acao) {
  case AcaoDoLugar::conectar: return "acao-conectar";
  case AcaoDoLugar::desconectar: return "acao-desconectar";
  case AcaoDoLugar::conversa: return "acao-conversa";
  case AcaoDoLugar::editar: return "acao-editar";
  case AcaoDoLugar::renomear: return "acao-renomear";
  case AcaoDoLugar::duplicar: return "acao-duplicar";
  case AcaoDoLugar::remover: return "acao-remover";
  }
  return "acao-conversa";
}

const char* rotuloDaAcao(AcaoDoLugar acao) {
  switch (acao) {
  case AcaoDoLugar::conectar: return "Conectar";
  case AcaoDoLugar::desconectar: return "Desconectar";
  case AcaoDoLugar::conversa: return "Nova conversa";
  case AcaoDoLugar::editar: return "Editar conexão";
  case AcaoDoLugar::renomear: return "Renomear esta conexão";
  case AcaoDoLugar::duplicar: return "Duplicar conexão";
  case AcaoDoLugar::remover: return "Remover da lista";
  }
  return "Nova conversa";
}

const char* rotuloDeAdicionar(AbaDeLugares aba) {
  switch (aba) {
  case AbaDeLugares::projetos: return "Criar projeto";
  case AbaDeLugares::pastas: return "Abrir pasta";
  case AbaDeLugares::compartilhadas: return "Conectar a um PC compartilhado";
  case AbaDeLugares::ssh:
  case AbaDeLugares::todas: return "Adicionar servidor SSH";
  }
  return "Adicionar servidor SSH";
}

std::uint32_t corDoEstado(EstadoDoLugar estado, std::uint32_t corDeErro, std::uint32_t corSecundaria) {
  switch (estado) {
  case EstadoDoLugar::conectado: return 0xFF168455;
  case EstadoDoLugar::conectando: return 0xFFB77612;
  case EstadoDoLugar::erro: return corDeErro;
  case EstadoDoLugar::desconectado:
  case EstadoDoLugar::desconhecido: return corSecundaria;
  }
  return corSecundaria;
}

std::string tempoDesde(std::int64_t desdeMs, std::int64_t agoraMs) {
  const std::int64_t minutos = (agoraMs - desdeMs) / 60000;
  if (minutos < 1) return "<1m";
  if (minutos < 60) return std::to_string(minutos) + "m";
  const std::int64_t horas = minutos / 60;
  if (horas >= 24) return std::to_string(horas / 24) + "d";
  return std::to_string(horas) + "h";
}

std::vector<AcaoDoLugar> acoesDoMenu(const LugarDeTrabalho& lugar) {
  std::vector<AcaoDoLugar> r;
  if (lugar.tipo == TipoDeLugar::ssh) {
    if (lugar.estado == EstadoDoLugar::conectado)
      r.push_back(AcaoDoLugar::desconectar);
    else if (lugar.estado != EstadoDoLugar::conectando)
      r.push_back(AcaoDoLugar::conectar);
    r.insert(r.end(), {AcaoDoLugar::editar, AcaoDoLugar::renomear, AcaoDoLugar::duplicar});
  }
  r.push_back(AcaoDoLugar::conversa);
  if (lugar.tipo == TipoDeLugar::ssh || lugar.tipo == TipoDeLugar::projeto) r.push_back(AcaoDoLugar::remover);
  return r;
}

int larguraDaLista(int larguraDisponivel) {
  return std::clamp(static_cast<int>(std::lround(larguraDisponivel * 0.43)), 340, 480);
}

int alturaDaLinha(bool largo, double escalaDoTexto) {
  return static_cast<int>(std::lround((largo ? 40 : 56) * std::clamp(escalaDoTexto, 1.0, 2.5)));
}

} // namespace zerezi::central_de_lugares
