-- The change table of the batch example: 20 runs of the template model.
-- Rebuild the database with:  sqlite3 plan.sqlite < plan.sql
-- Rows whose run is NULL are shared by every run.
drop table if exists plan;
create table plan (run integer, fname text, line integer, item integer, cntnt text);

-- Every run: the base temperature.
insert into plan values (null, 'crop.par', 4, 2, '7.5');

-- Run n: the growth rate 0.50 + 0.05 n and the soil's water 0.20 + 0.01 n.
with recursive runs(n) as (select 1 union all select n + 1 from runs where n < 20)
insert into plan select n, 'crop.par', 3, 1, printf('%.2f', 0.50 + 0.05 * n) from runs;
with recursive runs(n) as (select 1 union all select n + 1 from runs where n < 20)
insert into plan select n, 'soil.par', 4, 1, printf('%.2f', 0.20 + 0.01 * n) from runs;
